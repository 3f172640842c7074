/*
 * Keeps notice templates by key; a second insert replaces the first.
 */
#include "chat/client/managers/InfoMessagesManager.h"

#include <memory>

namespace brivo {

void InfoMessagesManager::addMessage(const QString& key, const QVariant& messageTemplate) {
    m_messages.insert(key, messageTemplate);
}

} // namespace brivo
