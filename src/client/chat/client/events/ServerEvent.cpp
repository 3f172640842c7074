/*
 * Turns an event record into a value object and answers questions about the clients and the room
 * it concerns. The event stores only ids; the client and room questions look them up in LocalCache
 * when asked, so the same event can answer differently after the registry has changed. The tests
 * for the local user compare with the user id held in Options.
 */
#include "chat/client/events/ServerEvent.h"

#include "chat/client/LocalCache.h"
#include "chat/client/Options.h"
#include "chat/client/managers/RoomsManager.h"
#include "chat/client/models/ChatClient.h"
#include "chat/client/models/ChatRoom.h"
#include "util/VariantUtil.h"

namespace brivo {

ServerEvent::ServerEvent(const QString& type, int scope, const QVariant& body, qint32 senderId,
                         qint32 receiverId)
    : m_type(type)
    , m_scope(scope)
    , m_body(body)
    , m_senderId(senderId)
    , m_receiverId(receiverId) {}

ServerEvent ServerEvent::fromRecord(const QVariant& record) {
    const QVariantMap m = VariantUtil::toMap(record);
    using namespace VariantUtil;
    return ServerEvent(toString(m.value(QStringLiteral("type"))), toInt(m.value(QStringLiteral("scope"))),
                       m.value(QStringLiteral("body")), toInt(m.value(QStringLiteral("sender"))),
                       toInt(m.value(QStringLiteral("receiver"))));
}

// Copies as a plain ServerEvent, so a subclass with fields of its own must override this or the
// copy loses them.
std::unique_ptr<ServerEvent> ServerEvent::clone() const {
    return std::make_unique<ServerEvent>(*this);
}

QSharedPointer<ChatClient> ServerEvent::senderChatClient() const {
    return LocalCache::getInstance()->getChatClientById(m_senderId);
}

// The same m_receiverId is read as a client id here and as a room id in receiverChatRoom, so the
// caller has to know which kind of receiver the event has.
QSharedPointer<ChatClient> ServerEvent::receiverChatClient() const {
    return LocalCache::getInstance()->getChatClientById(m_receiverId);
}

QSharedPointer<ChatRoom> ServerEvent::receiverChatRoom() const {
    return LocalCache::getInstance()->getChatRoomById(m_receiverId);
}

qint32 ServerEvent::bodyAsId() const {
    // Only a number or a text of digits names a client; an object, a list, null or other text
    // names none.
    if (m_body.typeId() == QMetaType::QString) {
        bool ok = false;
        // The whole text must be a number that fits in 32 bits: "42" gives 42, while "42a" and
        // "3000000000" give 0.
        const qint32 id = m_body.toString().toInt(&ok);
        return ok ? id : 0;
    }
    // Only the numeric types listed here pass; a bool, for example, ends at 0 and names no client.
    const int t = m_body.typeId();
    if (t == QMetaType::Int || t == QMetaType::Double || t == QMetaType::LongLong || t == QMetaType::UInt ||
        t == QMetaType::ULongLong)
        return VariantUtil::toInt(m_body, 0);
    return 0;
}

QSharedPointer<ChatClient> ServerEvent::bodyChatClient() const {
    const qint32 id = bodyAsId();
    // An id of 0 stands for no client, so the registry is not asked.
    return id == 0 ? QSharedPointer<ChatClient>() : LocalCache::getInstance()->getChatClientById(id);
}

bool ServerEvent::isSenderChatClientExists() const {
    return !senderChatClient().isNull();
}
bool ServerEvent::isReceiverChatClientExists() const {
    return !receiverChatClient().isNull();
}
bool ServerEvent::isReceiverChatRoomExists() const {
    return !receiverChatRoom().isNull();
}
bool ServerEvent::isBodyChatClientExists() const {
    return !bodyChatClient().isNull();
}

// A sender missing from the registry does not count as local, even if its id equals the user's
// own.
bool ServerEvent::isSenderChatClientLocal() const {
    const auto c = senderChatClient();
    return c && c->id() == Options::getInstance()->userId();
}

bool ServerEvent::isReceiverChatClientLocal() const {
    const auto c = receiverChatClient();
    return c && c->id() == Options::getInstance()->userId();
}

bool ServerEvent::isBodyChatClientLocal() const {
    return isBodyChatClientExists() && bodyAsId() == Options::getInstance()->userId();
}

// False only for a registered client other than the local user.
bool ServerEvent::isSenderChatClientNotExistsOrLocal() const {
    return !isSenderChatClientExists() || isSenderChatClientLocal();
}

bool ServerEvent::isReceiverRoomCurrent() const {
    const auto room = receiverChatRoom();
    const auto current = RoomsManager::getInstance()->currentRoom();
    // Compares ids rather than pointers, so two objects for the same room still match.
    return room && current && room->id() == current->id();
}

QString ServerEvent::getBodyAsString() const {
    // Numbers are not converted: a body of 42 gives a null string, while the text "42" is
    // returned.
    return m_body.typeId() == QMetaType::QString ? m_body.toString() : QString();
}

} // namespace brivo
