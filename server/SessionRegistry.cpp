/*
 * Owns the live sessions and keeps the indexes over them in step. m_byUser holds the shared
 * pointer that keeps a session alive, while the token, connection and room indexes hold raw
 * pointers, so a session must leave those before its user entry goes. Room membership changes only
 * in setRoom(), which remove() also goes through, so observers hear of a departure as well.
 * Pointers handed out are good only until the session is removed.
 */
#include "server/SessionRegistry.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace brivo::server {

QString SessionRegistry::newToken() {
    quint32 words[4];
    // The operating system's generator, because knowing the token is what lets a call act for the
    // user; the 16 bytes become 32 hex digits.
    QRandomGenerator::system()->fillRange(words);
    QByteArray raw(reinterpret_cast<const char*>(words), sizeof(words));
    return QString::fromLatin1(raw.toHex());
}

Session* SessionRegistry::create(Id userId, quint64 connectionId) {
    auto session = std::make_shared<Session>();
    session->userId = userId;
    session->connectionId = connectionId;
    session->token = newToken();
    session->loginMs = QDateTime::currentMSecsSinceEpoch();
    // insert() overwrites, so an older session of this user still present would be freed here
    // while the other indexes kept pointing to it. That is why the caller removes it first.
    m_byUser.insert(userId, session);
    m_byToken.insert(session->token, session.get());
    if (connectionId)
        m_byConnection.insert(connectionId, session.get());
    return session.get();
}

void SessionRegistry::remove(Session* session) {
    if (!session)
        return;
    setRoom(session, 0);
    m_byToken.remove(session->token);
    auto c = m_byConnection.find(session->connectionId);
    // Compared by pointer, since a later login on the same connection may have taken over the
    // entry, which must then stay.
    if (c != m_byConnection.end() && c.value() == session)
        m_byConnection.erase(c);
    auto u = m_byUser.find(session->userId);
    if (u != m_byUser.end() && u.value().get() == session)
        m_byUser.erase(u); // frees the session
}

Session* SessionRegistry::byToken(const QString& token) const {
    return m_byToken.value(token, nullptr);
}

Session* SessionRegistry::byUser(Id userId) const {
    auto it = m_byUser.find(userId);
    return it == m_byUser.end() ? nullptr : it.value().get();
}

Session* SessionRegistry::byConnection(quint64 connectionId) const {
    return m_byConnection.value(connectionId, nullptr);
}

Session* SessionRegistry::authorize(const QString& token, Id userId) const {
    Session* s = byToken(token);
    return s && s->userId == userId ? s : nullptr;
}

void SessionRegistry::setRoom(Session* session, Id roomId) {
    if (session->roomId == roomId)
        return;
    // Observers run before the change: inRoom() still shows the old members and session->roomId
    // the old room. Entering from no room, or leaving for none, also calls the room observer with
    // 0.
    if (m_roomObserver) {
        m_roomObserver(session->roomId);
        m_roomObserver(roomId);
    }
    if (m_moveObserver)
        m_moveObserver(session->userId);
    if (session->roomId) {
        auto it = m_rooms.find(session->roomId);
        if (it != m_rooms.end()) {
            it->remove(session);
            if (it->isEmpty())
                m_rooms.erase(it);
        }
    }
    session->roomId = roomId;
    if (roomId)
        m_rooms[roomId].insert(session);
}

// The reference points into m_rooms or to a shared empty set, so a caller that moves or removes
// sessions while walking it must copy the set first.
const QSet<Session*>& SessionRegistry::inRoom(Id roomId) const {
    static const QSet<Session*> none;
    auto it = m_rooms.find(roomId);
    return it == m_rooms.end() ? none : it.value();
}

QList<Session*> SessionRegistry::all() const {
    QList<Session*> out;
    out.reserve(m_byUser.size());
    for (const auto& s : m_byUser)
        out.append(s.get());
    return out;
}

bool SessionRegistry::nicknameInUse(const QString& nickname, Id exceptUser) const {
    for (const auto& s : m_byUser)
        if (s->userId != exceptUser && s->login.compare(nickname, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace brivo::server
