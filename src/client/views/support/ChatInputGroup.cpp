/*
 * Takes what the user typed through the send checks, announces it with messageSent, and signals
 * when typing starts and stops. The button and Enter both end in sendMessage, where a failed check
 * leaves its reason in m_refusal; they empty the input only while there is none. Checks that get
 * past the gag and the suspension raise a flood count, which a one-second timer lowers; when it
 * stays too high, sending is off until a second timer has counted out the pause.
 */
#include "views/support/ChatInputGroup.h"

#include "chat/client/Globals.h"
#include "chat/client/Permissions.h"
#include "chat/client/managers/RoomsManager.h"
#include "chat/client/managers/SmiliesManager.h"
#include "chat/client/models/ChatClient.h"
#include "util/TimeSource.h"

namespace brivo {

ChatInputGroup::ChatInputGroup(QObject* parent)
    : QObject(parent)
    , m_input(new InputMessageTextArea(this)) {
    SmiliesManager::getInstance()->registerImages();
    applyFontSettings();
    // "You are gagged" says nothing true once the gag is over.
    connect(Globals::getInstance(), &Globals::bGaggedChanged, this, [this] {
        // Compared by text, so a refusal for another reason stays when the gag ends.
        if (!Globals::getInstance()->bGagged() && m_refusal == gaggedText())
            setRefusal({});
    });
}

QString ChatInputGroup::gaggedText() {
    return tr("You are gagged: your messages are not sent for now.");
}

void ChatInputGroup::setIsPrivate(bool isPrivate) {
    if (isPrivate == m_isPrivate)
        return;
    m_isPrivate = isPrivate;
    emit isPrivateChanged();
}

void ChatInputGroup::send() {
    if (!sendChecksPass())
        return;
    if (!m_input->text().trimmed().isEmpty())
        sendMessage();
    // Looked at after sendMessage, which runs the checks again and may have set a reason.
    if (m_refusal.isEmpty())
        m_input->setText({});
}

void ChatInputGroup::sendMessage() {
    if (!sendChecksPass())
        return;
    const auto local = ChatClient::getLocalChatClient();
    emit messageSent(m_input->getHTMLMessage(), local ? local->nicknameCensored() : QString());
}

void ChatInputGroup::enterPressed() {
    if (!m_input->text().trimmed().isEmpty())
        sendMessage();
    // What was refused stays, to be sent once allowed.
    if (m_refusal.isEmpty())
        m_input->setText({});
    signalTyping();
}

void ChatInputGroup::setRefusal(const QString& why) {
    if (why == m_refusal)
        return;
    m_refusal = why;
    emit refusalChanged();
}

void ChatInputGroup::keyReleased(bool isEnter) {
    if (isEnter)
        send();
    signalTyping();
}

void ChatInputGroup::textEdited() {
    setRefusal({});
    signalTyping();
}

// A pass also clears the old refusal. The order matters: while gagged or suspended, the flood
// count is not raised.
bool ChatInputGroup::sendChecksPass() {
    QString why;
    if (Globals::getInstance()->bGagged()) {
        why = gaggedText();
    } else if (!m_sendEnabled) {
        why = tr("Too many messages: sending is paused for a moment.");
    } else {
        floodStep();
        if (!RoomsManager::getInstance()->currentRoom())
            why = tr("You are not in a room: choose one to send messages.");
        else if (!ChatClient::localGroupAllows(Permissions::SEND_MESSAGE))
            why = tr("Your group may not send messages.");
    }
    setRefusal(why);
    return why.isEmpty();
}

void ChatInputGroup::floodStep() {
    ++m_floodCount;
    if (!m_floodTimer) {
        m_floodTimer = TimeSource::instance()->createTimer(this);
        connect(m_floodTimer, &Timer::timeout, this, &ChatInputGroup::floodTick);
        m_floodTimer->start(kFloodTickMs);
    }
}

// One step drains per tick, and a pause begins if more than 5 remain. With 7 counted, one tick
// leaves 6, so m_suspendTime goes from 5 to 10 and sending stops for 10 ticks of a second each;
// the next pause takes 20.
void ChatInputGroup::floodTick() {
    m_floodCount = std::max(0, m_floodCount - 1);
    if (m_floodCount <= 5)
        return;
    // Each suspension of this input lasts twice as long as the one before.
    m_suspendTime *= 2;
    setSendEnabled(false);
    // It stays 0 through the pause, because floodStep is not reached while sending is off, so no
    // pause begins within another.
    m_floodCount = 0;
    m_suspendCounter = 0;
    if (!m_suspendTimer) {
        m_suspendTimer = TimeSource::instance()->createTimer(this);
        connect(m_suspendTimer, &Timer::timeout, this, &ChatInputGroup::suspendTick);
    }
    m_suspendTimer->start(kFloodTickMs);
}

void ChatInputGroup::suspendTick() {
    if (++m_suspendCounter == m_suspendTime) {
        setSendEnabled(true);
        m_suspendTimer->stop();
    }
}

void ChatInputGroup::signalTyping() {
    if (!m_typingTimer) {
        m_typingTimer = TimeSource::instance()->createTimer(this);
        m_typingTimer->setSingleShot(true);
        connect(m_typingTimer, &Timer::timeout, this, [this] {
            if (!m_isTyping)
                return;
            m_isTyping = false;
            m_typingTimer->stop();
            emit typeStop();
        });
    }
    // Started anew on each key, while m_isTyping keeps typeStart to one per spell of typing.
    m_typingTimer->start(kTypingStopMs);
    if (!m_isTyping) {
        m_isTyping = true;
        emit typeStart();
    }
}

void ChatInputGroup::setSendEnabled(bool enabled) {
    if (enabled == m_sendEnabled)
        return;
    m_sendEnabled = enabled;
    emit sendEnabledChanged();
}

void ChatInputGroup::applyFontSettings() {
    const MessageFont font = InputMessageTextArea::localFont();
    const QString color = MessageMarkup::normalizeColor(font.color);
    // Black stands in when the setting gives no usable colour.
    m_color = color.isEmpty() ? QStringLiteral("#000000") : color;
    m_bold = font.bold;
    m_italic = font.italic;
    m_underline = font.underline;
    emit fontSettingsApplied();
}

} // namespace brivo
