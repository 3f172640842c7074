/*
 * Holds each own message by tag from add until the server confirms it, and keeps its row in the
 * conversation model in step. submit either queues the tag or hands the text to the sender, whose
 * outcome comes back through two callbacks. A refused or unconfirmed message stays held, so that
 * retry can submit it again, while releaseWaiting sends or drops the queued ones.
 */
#include "views/support/OutgoingMessages.h"

#include "chat/client/Options.h"
#include "chat/client/managers/Red5CommandNetConnectionManager.h"
#include "views/support/ConversationModel.h"

#include <QPointer>

namespace brivo {

OutgoingMessages::OutgoingMessages(ConversationModel* model, Sender sender, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_sender(std::move(sender)) {}

int OutgoingMessages::add(const QString& message, qint32 to) {
    // Tags start at 1, since 0 means an untagged row, and go on counting after clear, so an old
    // row's tag is not given to a new message.
    const int tag = ++m_lastTag;
    m_messages.insert(tag, {message, to});
    return tag;
}

bool OutgoingMessages::mustWait() {
    // Sent now, a message would reach the server before the silent re-login and be dropped.
    return Red5CommandNetConnectionManager::getInstance()->isDisconnected() ||
           Options::getInstance()->relogin();
}

void OutgoingMessages::submit(int tag) {
    if (!m_messages.contains(tag))
        return;
    if (mustWait())
        wait(tag);
    else
        deliver(tag);
}

void OutgoingMessages::wait(int tag) {
    m_model->setTagged(tag, ConversationModel::Kind::Pending, tr("Waiting for the connection…"));
    // One entry per tag, or releaseWaiting would deliver the message twice.
    if (!m_waiting.contains(tag))
        m_waiting.append(tag);
}

void OutgoingMessages::deliver(int tag) {
    m_waiting.removeAll(tag);
    if (m_showSending)
        m_model->setTagged(tag, ConversationModel::Kind::Pending, tr("Sending…"));
    else
        m_model->setTagged(tag, ConversationModel::Kind::Message, {});
    QPointer<OutgoingMessages> self(this);
    const quint64 generation = m_generation;
    // An outcome counts only if this object still lives, no clear came between and the message is
    // still held; after a confirmation, a second outcome does nothing.
    auto current = [self, generation, tag] {
        return self && self->m_generation == generation && self->m_messages.contains(tag);
    };
    // A copy, because the sender may confirm at once and so remove the entry.
    const Message message = m_messages.value(tag);
    m_sender(
        message.text, message.to,
        [self, tag, current] {
            if (!current())
                return;
            self->m_messages.remove(tag);
            self->m_model->setTagged(tag, ConversationModel::Kind::Message, {});
        },
        [self, tag, current](const QString& why) {
            if (!current())
                return;
            self->fail(tag, why);
            emit self->refused(why);
        });
}

void OutgoingMessages::fail(int tag, const QString& why) {
    if (!m_messages.contains(tag))
        return;
    m_waiting.removeAll(tag);
    m_model->setTagged(tag, ConversationModel::Kind::Failed, tr("Not sent: %1 Tap to send again.").arg(why));
}

bool OutgoingMessages::retry(int row) {
    const int tag = m_model->tagAt(row);
    if (!m_messages.contains(tag) || m_model->kindAt(row) != ConversationModel::Kind::Failed)
        return false;
    submit(tag);
    return true;
}

void OutgoingMessages::connectionLost() {
    for (auto it = m_messages.cbegin(); it != m_messages.cend(); ++it) {
        if (!m_waiting.contains(it.key()))
            m_model->setTagged(it.key(), ConversationModel::Kind::Failed,
                               tr("Not confirmed before the connection was lost. Tap to send again."));
    }
}

void OutgoingMessages::releaseWaiting(bool send, const QString& why) {
    // The list is emptied first, as deliver edits m_waiting and must not change what the loop
    // walks.
    for (int tag : std::exchange(m_waiting, {})) {
        if (send) {
            deliver(tag);
        } else {
            // No longer held, so retry turns these rows down, unlike those marked by fail.
            m_messages.remove(tag);
            m_model->setTagged(tag, ConversationModel::Kind::Failed, why);
        }
    }
}

void OutgoingMessages::clear() {
    ++m_generation;
    m_messages.clear();
    m_waiting.clear();
}

} // namespace brivo
