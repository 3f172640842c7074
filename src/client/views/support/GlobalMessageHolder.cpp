#include "views/support/GlobalMessageHolder.h"

namespace brivo {

GlobalMessageHolder* GlobalMessageHolder::getInstance() {
    thread_local GlobalMessageHolder* instance = new GlobalMessageHolder(); // lives to the end of its thread
    return instance;
}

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
    m_predefinedMessage = message;
    emit predefinedChanged();
}

} // namespace brivo
