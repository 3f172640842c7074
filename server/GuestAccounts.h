#pragma once

#include "server/GuestHolds.h"
#include "server/storage/Id.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

namespace brivo::server {

class ChatStore;
class NameIndex;
class SessionRegistry;

/// Removes the files of an account that is gone (uploads, video avatar).
void removeAccountFiles(ChatStore& store, Id userId);

/// Guests' accounts: one lives as long as its session, or, when the connection was lost, a while
/// longer so that the guest's client can come back with the resume token of its last login; then
/// it goes with its files.
class GuestAccounts : public QObject {
    Q_OBJECT
public:
    GuestAccounts(ChatStore& store, const SessionRegistry& sessions, NameIndex& names,
                  std::function<QDateTime()> now, QObject* parent = nullptr);

    /// The account a guest's silent re-login with the resume token of his last login returns
    /// to: the one of his session that the server still knows, or the one kept since he was lost.
    std::optional<Id> returning(const QString& nickname, const QString& resumeToken);
    /// True while the nickname is kept for a lost guest whose resume token is another.
    bool nameHeld(const QString& nickname, const QString& resumeToken) const;
    /// A fresh guest login takes the name: the account kept for it, if any, goes.
    void releaseName(const QString& nickname);
    /// The guest's session ended: his account goes, or is kept a while when lost is set, for a
    /// login showing one of the session's tokens (its own, or the one that began it).
    void sessionEnded(Id userId, const QString& loginKey, const GuestHolds::Secrets& tokens, bool lost);
    /// Kept accounts whose time is over go.
    void expire();

private:
    void remove(Id userId);

    ChatStore& m_store;
    const SessionRegistry& m_sessions;
    NameIndex& m_names;
    std::function<QDateTime()> m_now;
    GuestHolds m_holds;
    QTimer m_timer;
};

} // namespace brivo::server
