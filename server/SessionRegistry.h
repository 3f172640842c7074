#pragma once

#include "server/Session.h"
#include "storage/Id.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <functional>
#include <memory>

namespace brivo::server {

/// All live sessions, found by token, user, connection and room. One session per user: a new
/// login of the same user replaces the old one (the caller decides what the old one's room sees).
class SessionRegistry {
public:
    /// A new session with a fresh random 128-bit token; the caller has removed any older one of the user.
    Session* create(Id userId, quint64 connectionId);
    void remove(Session* session);

    Session* byToken(const QString& token) const;
    Session* byUser(Id userId) const;
    Session* byConnection(quint64 connectionId) const;
    /// The session whose token is given, provided it belongs to userId (the check of every call).
    Session* authorize(const QString& token, Id userId) const;

    /// Moves the session into roomId (0: out of every room).
    void setRoom(Session* session, Id roomId);
    /// Called with each room whose members change (the room left and the room entered).
    void setRoomObserver(std::function<void(Id roomId)> observer) { m_roomObserver = std::move(observer); }
    /// Called with each user who changes rooms.
    void setMoveObserver(std::function<void(Id userId)> observer) { m_moveObserver = std::move(observer); }
    const QSet<Session*>& inRoom(Id roomId) const;
    QList<Session*> all() const;
    int count() const { return static_cast<int>(m_byUser.size()); }
    /// True when an online session other than exceptUser uses this nickname (case-insensitive).
    bool nicknameInUse(const QString& nickname, Id exceptUser = 0) const;

    static QString newToken();

private:
    QHash<Id, std::shared_ptr<Session>> m_byUser;
    QHash<QString, Session*> m_byToken;
    QHash<quint64, Session*> m_byConnection;
    QHash<Id, QSet<Session*>> m_rooms;
    std::function<void(Id)> m_roomObserver;
    std::function<void(Id)> m_moveObserver;
};

} // namespace brivo::server
