/*
 * Decides what becomes of a guest's account when his session ends. A normal end removes it at
 * once; a lost connection puts it into the holds, from where a returning login takes it back, a
 * fresh login under the name drops it, or the timer expires it. The last two and the normal end
 * share one removal path, covering the name index, the store and the files.
 */
#include "server/GuestAccounts.h"

#include "server/NameIndex.h"
#include "server/ServerLog.h"
#include "server/SessionRegistry.h"
#include "server/VideoAvatarRecorder.h"
#include "server/storage/ChatStore.h"
#include "server/web/UploadStore.h"

#include <QFile>

namespace brivo::server {

void removeAccountFiles(ChatStore& store, Id userId) {
    const QString dataDir = store.dataDir();
    // Returns before takeOf, so without a data directory the upload entries are left alone as
    // well.
    if (dataDir.isEmpty())
        return;
    for (const QString& name : store.uploads().takeOf(userId))
        UploadStore::remove(dataDir, name);
    QFile::remove(VideoAvatarRecorder::filePathFor(dataDir, userId));
}

GuestAccounts::GuestAccounts(ChatStore& store, const SessionRegistry& sessions, NameIndex& names,
                             std::function<QDateTime()> now, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_sessions(sessions)
    , m_names(names)
    , m_now(std::move(now)) {
    // The timer only sets how soon expired accounts are cleaned up, at most about 10 s late while
    // the event loop runs; the holds compare times themselves. It starts with the first hold.
    m_timer.setInterval(10'000);
    connect(&m_timer, &QTimer::timeout, this, &GuestAccounts::expire);
}

void GuestAccounts::sessionEnded(Id userId, const QString& loginKey, const GuestHolds::Secrets& tokens,
                                 bool lost) {
    if (!lost) {
        remove(userId);
        return;
    }
    // There is one hold per login key, and a second would overwrite the first. The earlier account
    // is removed here, as its id would otherwise be lost and the account would stay behind.
    if (const auto earlier = m_holds.release(loginKey))
        remove(*earlier);
    m_holds.hold(loginKey, userId, tokens, m_now().toMSecsSinceEpoch());
    m_timer.start();
}

void GuestAccounts::remove(Id userId) {
    m_names.accountRemoved(userId);
    // Files go only after the store has removed the account, so a failed removal does not leave an
    // account without its files.
    if (!m_store.users().removeGuest(userId)) {
        qCWarning(lcChatCore) << "cannot remove the account of guest" << userId;
        return;
    }
    removeAccountFiles(m_store, userId);
}

void GuestAccounts::expire() {
    for (Id id : m_holds.expire(m_now().toMSecsSinceEpoch()))
        remove(id);
    // With nothing held the timer rests until sessionEnded starts it again.
    if (m_holds.isEmpty())
        m_timer.stop();
}

std::optional<Id> GuestAccounts::returning(const QString& nickname, const QString& resumeToken) {
    // An empty token must not get further: it would equal any empty token field of a session
    // below.
    if (resumeToken.isEmpty())
        return std::nullopt;
    const QString key = UserStore::loginKey(nickname);
    const qint64 t = m_now().toMSecsSinceEpoch();
    for (const Session* s : m_sessions.all()) {
        if (!s->row.value("guest").toBool() || UserStore::loginKey(s->login) != key)
            continue;
        // His client lost the connection before the server saw it go, maybe before the reply
        // of its last silent login reached it.
        if (s->resumeToken == resumeToken || s->resumedWith == resumeToken)
            return s->userId;
        // A live guest with this name but other tokens settles the matter; the holds are not
        // asked.
        return std::nullopt;
    }
    return m_holds.take(key, resumeToken, t);
}

bool GuestAccounts::nameHeld(const QString& nickname, const QString& resumeToken) const {
    return m_holds.heldElsewhere(UserStore::loginKey(nickname), resumeToken, m_now().toMSecsSinceEpoch());
}

void GuestAccounts::releaseName(const QString& nickname) {
    if (const auto held = m_holds.release(UserStore::loginKey(nickname)))
        remove(*held);
}

} // namespace brivo::server
