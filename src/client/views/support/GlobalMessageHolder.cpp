/*
 * Keeps the shared strings and announces their changes: an equal user or message raises nothing,
 * while the phrase is announced on each set.
 */
#include "views/support/GlobalMessageHolder.h"

namespace brivo {

void GlobalMessageHolder::setGlobalUser(const QString& user) {
    if (user == m_globalUser)
        return;
    m_globalUser = user;
    emit globalUserChanged();
}

void GlobalMessageHolder::setGlobalMessage(const QString& message) {
    if (message == m_globalMessage)
        return;
    m_globalMessage = message;
    emit globalMessageChanged();
}

void GlobalMessageHolder::setPredefinedMessage(const QString& message) {
    // Stored before the signal, so a handler that reads the getter sees the new phrase.
    m_predefinedMessage = message;
    emit predefinedChanged();
}

} // namespace brivo
