#pragma once

#include "util/Singleton.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>

namespace brivo {

class ChatClient;
class ChatRoom;

/// The maps behind the client and room registries, and a cache of image sources by address.
/// A client registered first stays registered; a room stored later replaces the earlier one.
class LocalCache : public Singleton<LocalCache> {
public:
    /// Stores the client unless its id is taken; returns the entry now registered under the id.
    QSharedPointer<ChatClient> addChatClient(const QSharedPointer<ChatClient>& client);
    QSharedPointer<ChatClient> getChatClientById(qint32 id) const;
    /// The entry under USER_ID of Options, or null.
    QSharedPointer<ChatClient> getLocalChatClient() const;
    void purgeChatClient(qint32 id);
    QList<QSharedPointer<ChatClient>> chatClients() const { return m_clients.values(); }

    /// Stores the room under its id, replacing an earlier entry; null is ignored.
    void addChatRoom(const QSharedPointer<ChatRoom>& room);
    void addChatRooms(const QList<QSharedPointer<ChatRoom>>& rooms);
    QSharedPointer<ChatRoom> getChatRoomById(qint32 id) const;
    void removeChatRoomById(qint32 id);

    /// Stores the image source unless the address has one; returns the registered entry.
    QSharedPointer<QObject> addImage(const QString& url, const QSharedPointer<QObject>& image);
    QSharedPointer<QObject> getImageByUrl(const QString& url) const;

    /// Empties the clients and rooms; the images stay.
    void reset();

private:
    friend class Singleton<LocalCache>;
    LocalCache() = default;

    QHash<qint32, QSharedPointer<ChatClient>> m_clients;
    QHash<qint32, QSharedPointer<ChatRoom>> m_rooms;
    QHash<QString, QSharedPointer<QObject>> m_images;
};

} // namespace brivo
