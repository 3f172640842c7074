#pragma once

#include "chat/client/models/ChatClient.h"
#include "chat/client/models/ChatRoomMembersModel.h"

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

namespace brivo {

class ServerEvent;
class Timer;

/// One chat room, built from a room record. For the room the local user is in, its members: a
/// filtered, sorted list model kept current by the enter, leave, kick, ban and visibility events.
/// Every room keeps its member count from the server's answers.
class ChatRoom : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint32 id READ id CONSTANT)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY roomNameChanged)
    Q_PROPERTY(quint32 nameTextColor READ nameTextColor WRITE setNameTextColor NOTIFY nameTextColorChanged)
    Q_PROPERTY(qint32 type READ type WRITE setType NOTIFY roomTypeChanged)
    Q_PROPERTY(qint32 maxUsers READ maxUsers WRITE setMaxUsers NOTIFY chatRoomMaxUsersChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY chatRoomPasswordChanged)
    Q_PROPERTY(bool hasPassword READ hasPassword NOTIFY chatRoomPasswordChanged)
    Q_PROPERTY(QString fullRoomIconImagePath READ fullRoomIconImagePath WRITE setFullRoomIconImagePath NOTIFY
                   fullRoomIconImagePathChanged)
    Q_PROPERTY(QString roomInfoText READ roomInfoText WRITE setRoomInfoText NOTIFY roomInfoTextChange)
    Q_PROPERTY(
        QString welcomeMessage READ welcomeMessage WRITE setWelcomeMessage NOTIFY roomWelcomeMessageChanged)
    Q_PROPERTY(qint32 index READ index WRITE setIndex NOTIFY roomIndexChanged)
    Q_PROPERTY(qint32 clientsCount READ clientsCount WRITE setClientsCount NOTIFY chatRoomCaptionChanged)
    Q_PROPERTY(QString listCaption READ listCaption NOTIFY chatRoomCaptionChanged)
    Q_PROPERTY(brivo::ChatRoomMembersModel* clients READ clients CONSTANT)
public:
    explicit ChatRoom(const QVariantMap& record, QObject* parent = nullptr);
    ~ChatRoom() override;

    /// A new room from the record, registered under its id (replacing an earlier one).
    static QSharedPointer<ChatRoom> createFromObject(const QVariantMap& record);
    static QSharedPointer<ChatRoom> getById(qint32 id);

    qint32 id() const;
    QVariantMap record() const { return m_record; }
    /// Replaces the record whole and raises every field's event, "chatRoomCaptionChanged" last.
    /// The stored count stays.
    void update(const QVariantMap& record);

    QString name() const;
    QString toString() const { return name(); }
    void setName(const QString& name);
    quint32 nameTextColor() const;
    void setNameTextColor(quint32 color);
    qint32 type() const;
    void setType(qint32 type);
    qint32 maxUsers() const;
    void setMaxUsers(qint32 maxUsers);
    QString password() const;
    void setPassword(const QString& password);
    bool hasPassword() const { return !password().isEmpty(); }
    QString fullRoomIconImagePath() const;
    void setFullRoomIconImagePath(const QString& path);
    QString roomInfoText() const;
    void setRoomInfoText(const QString& text);
    QString welcomeMessage() const;
    void setWelcomeMessage(const QString& text);
    qint32 index() const;
    void setIndex(qint32 index);

    /// The current room: members shown; any other room: the stored count.
    qint32 clientsCount() const;
    void setClientsCount(qint32 count);
    /// "Name (shown/max)" when maxUsers > 0, else the name.
    QString listCaption() const;

    /// The member list, one object for the room's life.
    ChatRoomMembersModel* clients() { return &m_members; }
    /// Every member, shown or not.
    QList<QSharedPointer<ChatClient>> chatClients() const { return m_members.all(); }
    /// The members as records from a room switch: taken into the registry, listed, counted.
    void setChatClients(const QVariantList& records);
    /// Adds a member (to its sorted row when shown), without events.
    void addChatClient(const QSharedPointer<ChatClient>& client);
    /// False for none; true when a member, shown or not, has the same id or nickname.
    bool hasChatClient(const QSharedPointer<ChatClient>& client) const;
    /// hasChatClient() of the registered client of that id (false when not registered).
    bool hasChatClientWithId(qint32 id) const;
    /// Removes the first member with the same id or nickname; raises nothing, does not re-filter.
    void removeChatClient(const QSharedPointer<ChatClient>& client);
    /// The registered client of the id, member or not.
    QSharedPointer<ChatClient> getClientById(qint32 id) const { return ChatClient::getById(id); }
    QSharedPointer<ChatClient> localClient() const { return ChatClient::getLocalChatClient(); }
    bool isCurrent() const;

    /// Re-filters and re-sorts the member list.
    void refreshClients();
    /// A minute passed: members' local times move on by one, and the rows redraw.
    void advanceLocalTimes();
    void notifyClientsOnlineChanged() { emit chatRoomClientsOnlineChanged(); }
    /// Asks for the server's member count ("clientsCountWanted"): one question at a time, and
    /// once more after it when asked again meanwhile.
    void refreshCount();
    /// The server's answer to the count question becomes the stored count.
    void takeCountAnswer(const QVariant& answer);
    /// Whether an enter or leave event belongs to a reconnection: the server says so, or the
    /// room marked it for the handlers after it. Such an event is neither heard nor told.
    static bool isReconnection(const ServerEvent& e);

signals:
    void roomNameChanged();
    void nameTextColorChanged();
    void roomTypeChanged();
    void chatRoomMaxUsersChanged();
    void chatRoomPasswordChanged();
    void fullRoomIconImagePathChanged();
    void roomInfoTextChange();
    void roomWelcomeMessageChanged();
    void roomIndexChanged();
    void chatRoomCaptionChanged();
    void chatRoomClientsOnlineChanged();
    /// The room wants the server's member count; whoever owns the connection asks and hands
    /// the answer to takeCountAnswer().
    void clientsCountWanted(brivo::ChatRoom* room);
    /// Another user entered this room and is about to be listed.
    void memberEntered(brivo::ChatRoom* room, const QSharedPointer<brivo::ChatClient>& client);
    /// A listed user who was shown left the room, logged out or timed out (not a kick or ban).
    void memberLeft(brivo::ChatRoom* room, const QSharedPointer<brivo::ChatClient>& client);

private:
    void subscribe();
    bool isListed() const;
    void onEnterRoom(ServerEvent& e);
    void onLeaveRoom(ServerEvent& e);
    void onKickedOrBanned(ServerEvent& e);
    void onVisibilityChanged(ServerEvent& e);
    void removeMember(const QSharedPointer<ChatClient>& client, bool purge, bool heard = true);
    /// Runs `work` 10 ms from now (the list was changed underneath).
    void retryLater(std::function<void()> work);
    void setField(const char* key, const QVariant& value);

    QVariantMap m_record;
    qint32 m_count = 0;
    qint64 m_countAskedAtMs = 0; ///< when the count request now waiting was sent; 0: none waits
    bool m_countAgain = false;   ///< an event came while it waited: ask once more after it
    ChatRoomMembersModel m_members;
};

} // namespace brivo
