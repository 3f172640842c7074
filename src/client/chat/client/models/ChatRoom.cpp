#include "chat/client/models/ChatRoom.h"

#include "util/VariantUtil.h"

namespace brivo {

ChatRoom::ChatRoom(const QVariantMap& record, QObject* parent)
    : QObject(parent)
    , m_record(record) {}

qint32 ChatRoom::id() const {
    return VariantUtil::toInt(m_record.value(QStringLiteral("id")));
}

void ChatRoom::addChatClient(const QSharedPointer<ChatClient>& client) {
    if (client)
        m_members.append(client);
}

bool ChatRoom::sameClient(const ChatClient& a, const ChatClient& b) {
    return a.id() == b.id() || (!a.nickName().isEmpty() && a.nickName() == b.nickName());
}

bool ChatRoom::hasChatClient(const QSharedPointer<ChatClient>& client) const {
    if (!client)
        return false;
    for (const auto& m : m_members)
        if (sameClient(*m, *client))
            return true;
    return false;
}

bool ChatRoom::hasChatClientWithId(qint32 id) const {
    return hasChatClient(ChatClient::getById(id));
}

void ChatRoom::removeChatClient(const QSharedPointer<ChatClient>& client) {
    if (!client)
        return;
    for (qsizetype i = 0; i < m_members.size(); ++i) {
        if (sameClient(*m_members.at(i), *client)) {
            m_members.removeAt(i);
            return;
        }
    }
}

} // namespace brivo
