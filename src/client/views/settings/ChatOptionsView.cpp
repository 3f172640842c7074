/*
 * Edits the bad-word list alongside the plain options of the form. loadedValues() parses the
 * stored JSON text into m_badWords, the add and remove actions change only that list, and
 * valuesToStore() turns it back into text. Adding a word passes through two states, and calls that
 * do not fit the current state are ignored.
 */
#include "views/settings/ChatOptionsView.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace brivo {

QStringList ChatOptionsView::optionKeys() {
    // No limit for spied messages: nothing in this system relays or shows other users' private
    // conversations, so such a limit could not act and is not offered.
    return {QStringLiteral("voice"),
            QStringLiteral("video"),
            QStringLiteral("isGlobalChatMessagesLimitEnabled"),
            QStringLiteral("globalChatMessagesLimit"),
            QStringLiteral("isPrivateChatMessagesLimitEnabled"),
            QStringLiteral("privateChatMessagesLimit"),
            QStringLiteral("message_enter_room"),
            QStringLiteral("message_leave_room"),
            QStringLiteral("message_timedout"),
            QLatin1String(BAD_WORDS)};
}

ChatOptionsView::ChatOptionsView(QObject* parent)
    : OptionsForm(optionKeys(), parent) {}

void ChatOptionsView::setNewBad(const QString& text) {
    if (text == m_newBad)
        return;
    m_newBad = text;
    emit newBadChanged();
}

void ChatOptionsView::addBad() {
    if (m_state == QLatin1String("normal"))
        setState(QStringLiteral("newBad"));
}

void ChatOptionsView::confirmBad() {
    if (m_state != QLatin1String("newBad"))
        return;
    // Only an empty entry is skipped; one made of spaces is added as it is.
    if (!m_newBad.isEmpty()) {
        m_badWords.append(m_newBad);
        emit badWordsChanged();
    }
    setState(QStringLiteral("normal"));
}

void ChatOptionsView::cancelBad() {
    if (m_state != QLatin1String("newBad"))
        return;
    setNewBad(QString());
    setState(QStringLiteral("normal"));
}

void ChatOptionsView::removeBad(int index) {
    // Also covers -1, the usual index for no selection.
    if (index < 0 || index >= m_badWords.size())
        return;
    m_badWords.removeAt(index);
    emit badWordsChanged();
}

QVariantMap ChatOptionsView::valuesToStore() const {
    QVariantMap v = values();
    // Overrides what values() holds under this key, because edits never reach it. The words a and
    // b are stored as ["a","b"].
    v.insert(QLatin1String(BAD_WORDS),
             QString::fromUtf8(
                 QJsonDocument(QJsonArray::fromStringList(m_badWords)).toJson(QJsonDocument::Compact)));
    return v;
}

void ChatOptionsView::loadedValues() {
    // Without this, loading again would append the stored words to those already listed.
    m_badWords.clear();
    // Missing or malformed JSON yields an empty array and so an empty list; entries that are not
    // texts are dropped.
    for (const QJsonValue& w : QJsonDocument::fromJson(text(QLatin1String(BAD_WORDS)).toUtf8()).array())
        if (w.isString())
            m_badWords.append(w.toString());
    emit badWordsChanged();
}

void ChatOptionsView::setState(const QString& state) {
    if (state == m_state)
        return;
    m_state = state;
    emit currentStateChanged();
}

} // namespace brivo
