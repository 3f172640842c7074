#include "views/ModelAccess.h"

#include "chat/client/ChatGroup.h"
#include "chat/client/ClientSettings.h"
#include "chat/client/LocalCache.h"
#include "chat/client/managers/BlockedManager.h"
#include "chat/client/managers/BuddiesManager.h"
#include "chat/client/managers/GroupsManager.h"
#include "chat/client/managers/RoomsManager.h"
#include "chat/client/models/ChatClient.h"
#include "chat/client/models/ChatRoom.h"
#include "util/VariantUtil.h"

#include <QAbstractItemModel>

namespace brivo::ModelAccess {

QSharedPointer<ChatClient> localClient() {
    return ChatClient::getLocalChatClient();
}

QSharedPointer<ChatClient> client(qint32 id) {
    return LocalCache::getInstance()->getChatClientById(id);
}

QSharedPointer<ChatRoom> currentRoom() {
    return RoomsManager::getInstance()->currentRoom();
}

QSharedPointer<ChatRoom> room(qint32 id) {
    return LocalCache::getInstance()->getChatRoomById(id);
}

QString nicknameCensored(const ChatClient& client) {
    const QString censored = VariantUtil::toString(client.record().value("loginCensored"));
    return censored.isEmpty() ? client.nickName() : censored;
}

bool isVisible(const ChatClient& client) {
    const QVariant v = client.record().value("visible");
    return VariantUtil::isNone(v) || VariantUtil::isOne(v) || (v.typeId() == QMetaType::Bool && v.toBool());
}

QString country(const ChatClient& client) {
    return VariantUtil::toString(client.record().value("country_name"));
}

QSharedPointer<ChatGroup> group(const ChatClient& client) {
    return GroupsManager::getInstance()->getGroupByName(VariantUtil::toString(client.record().value("group_name")));
}

ClientSettings* settings(const ChatClient& client) {
    return qobject_cast<ClientSettings*>(client.property("settings").value<QObject*>());
}

bool localGroupAllows(int permissionBit) {
    const auto local = localClient();
    if (!local)
        return false;
    const auto g = group(*local);
    return g && g->permissions()->has(Permissions::Bit(permissionBit));
}

QString welcomeMessage(const ChatRoom& room) {
    return VariantUtil::toString(room.record().value("welcome_message"));
}

int memberCount(const ChatRoom& room) {
    const QVariant count = room.property("clientsCount");
    if (count.isValid())
        return count.toInt();
    if (room.id() == RoomsManager::getInstance()->currentRoomId())
        return int(room.chatClients().size());
    return VariantUtil::toInt(room.record().value("clientsCount"));
}

int maxUsers(const ChatRoom& room) {
    return VariantUtil::toInt(room.record().value("max_users"));
}

QString roomName(const ChatRoom& room) {
    return VariantUtil::toString(room.record().value("name"));
}

void setRooms(const QVariantList& records) {
    QList<QSharedPointer<ChatRoom>> rooms;
    for (const QVariant& r : records) {
        const QVariantMap map = VariantUtil::toMap(r);
        if (!map.isEmpty())
            rooms.append(QSharedPointer<ChatRoom>::create(map));
    }
    RoomsManager::getInstance()->setRooms(rooms);
}

void setGroups(const QVariantList& records) {
    GroupsManager::getInstance()->setGroups(records);
}

void setBlocked(const QVariantList& records) {
    QMetaObject::invokeMethod(BlockedManager::getInstance(), "setBlocked", Q_ARG(QVariantList, records));
}

void setBuddies(const QVariantList& records) {
    BuddiesManager::getInstance()->setBuddies(records);
}

void setChatClients(const QSharedPointer<ChatRoom>& room, const QVariantList& records) {
    if (!room)
        return;
    for (const QVariant& r : records) {
        if (const auto client = ChatClient::updateOrCreate(r))
            room->addChatClient(client);
    }
}

void setCurrentRoom(const QSharedPointer<ChatRoom>& room) {
    RoomsManager::getInstance()->setCurrentRoom(room);
}

void raiseFirstRoom() {
    QMetaObject::invokeMethod(RoomsManager::getInstance(), "firstRoom");
}

namespace {
QAbstractItemModel* modelProperty(const QObject* owner, const char* name) {
    return owner ? qobject_cast<QAbstractItemModel*>(owner->property(name).value<QObject*>()) : nullptr;
}
} // namespace

QAbstractItemModel* membersModel(const QSharedPointer<ChatRoom>& room) {
    return modelProperty(room.data(), "clients");
}

QAbstractItemModel* buddiesModel() {
    return BuddiesManager::getInstance()->users();
}

QAbstractItemModel* blockedModel() {
    return modelProperty(BlockedManager::getInstance(), "users");
}

QAbstractItemModel* roomsModel() {
    return modelProperty(RoomsManager::getInstance(), "rooms");
}

qint32 roomIdAt(int row) {
    QAbstractItemModel* model = roomsModel();
    if (model)
        return VariantUtil::toInt(model->data(model->index(row, 0), Qt::UserRole + 2));
    const auto rooms = RoomsManager::getInstance()->roomList();
    return row >= 0 && row < rooms.size() ? rooms[row]->id() : 0;
}

void removeBuddy(const QSharedPointer<ChatClient>& client) {
    BuddiesManager::getInstance()->removeBuddy(client);
}

void switchRoom(const QSharedPointer<ChatRoom>& room) {
    if (room)
        QMetaObject::invokeMethod(RoomsManager::getInstance(), "switchRoom", Q_ARG(QSharedPointer<brivo::ChatRoom>, room));
}

} // namespace brivo::ModelAccess
