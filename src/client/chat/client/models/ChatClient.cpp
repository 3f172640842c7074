#include "chat/client/models/ChatClient.h"

#include "chat/client/LocalCache.h"
#include "chat/client/Options.h"
#include "util/VariantUtil.h"

namespace brivo {

ChatClient::ChatClient(const QVariantMap& record, QObject* parent)
    : QObject(parent)
    , m_record(record) {}

QSharedPointer<ChatClient> ChatClient::updateOrCreate(const QVariant& record) {
    if (record.typeId() != QMetaType::QVariantMap)
        return {};
    const QVariantMap map = record.toMap();
    const qint32 id = VariantUtil::toInt(map.value(QStringLiteral("id")));
    if (auto existing = LocalCache::getInstance()->getChatClientById(id)) {
        existing->takeRecord(map);
        return existing;
    }
    return LocalCache::getInstance()->addChatClient(QSharedPointer<ChatClient>::create(map));
}

QSharedPointer<ChatClient> ChatClient::update(const QVariant& record, ChatClientError* error) {
    const QVariantMap map = VariantUtil::toMap(record);
    auto existing =
        LocalCache::getInstance()->getChatClientById(VariantUtil::toInt(map.value(QStringLiteral("id"))));
    if (!existing || map.isEmpty()) {
        if (error)
            *error = ChatClientError(QStringLiteral("Cannot find client to update"));
        return {};
    }
    existing->takeRecord(map);
    return existing;
}

QSharedPointer<ChatClient> ChatClient::getById(qint32 id) {
    return LocalCache::getInstance()->getChatClientById(id);
}

QSharedPointer<ChatClient> ChatClient::getLocalChatClient() {
    return LocalCache::getInstance()->getLocalChatClient();
}

qint32 ChatClient::id() const {
    return VariantUtil::toInt(m_record.value(QStringLiteral("id")));
}

QString ChatClient::nickName() const {
    return VariantUtil::toString(m_record.value(QStringLiteral("login")));
}

QString ChatClient::farId() const {
    return VariantUtil::toString(m_record.value(QStringLiteral("cirrus")));
}

void ChatClient::takeRecord(const QVariantMap& record) {
    m_record = record;
    emit recordChanged();
}

} // namespace brivo
