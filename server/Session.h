#pragma once

#include "storage/Id.h"
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <QtGlobal>
#include <deque>

namespace brivo::server {

/// Calls counted per user, each with its own allowance (ServerLimits).
enum class RateKind { PersonalEvent, Typing, Status, Profile, Settings, Count };

/// A token bucket on the server clock: -1 tokens means not counted yet (a full bucket).
struct RateBucket {
    double tokens = -1;
    qint64 atMs = 0;
};

/// One logged-in user on one connection. Lives in the SessionRegistry from login to logout,
/// a replacing login, or the loss of its connection.
struct Session {
    quint64 connectionId = 0; ///< the RTMP connection that logged in
    QString token;            ///< access token (never logged)
    Id userId = 0;
    QString login;         ///< nickname as typed
    QString loginCensored; ///< as others see it
    Id groupId = 0;
    bool guest = false;
    bool online = false;      ///< registerChatClient has been called
    Id roomId = 0;            ///< 0: in no room
    quint64 roomSwitches = 0; ///< switchRoom calls so far: an entry whose password was checked
                              ///< meanwhile applies only when none came after it
    QString address;          ///< peer's network address
    double timezoneOffset = 0;
    // Media and presence, as the client record carries them.
    bool audio = false;
    bool video = false;
    bool speak = false;
    QString farId;
    QString status;
    bool visible = true;
    qint64 loginMs = 0;
    // Message rate: tokens left and when they were counted (ms of the server clock).
    double messageTokens = -1; ///< -1: not counted yet (a full bucket)
    qint64 messageTokensAtMs = 0;
    std::deque<qint64> sentMessagesMs; ///< room and private messages of the last minute (site limit)
    QString country;                   ///< of the address, found at login
    RateBucket rates[static_cast<int>(RateKind::Count)];
    QString resumeToken;      ///< proves a guest's silent re-login after a lost connection (never logged)
    QString resumedWith;      ///< the token shown by the silent login that began this session
    QSet<Id> webcamInvited;   ///< users he invited to his webcam during this session
    Id whoCanViewWebcam = -1; ///< from his settings: -1 everyone, -2 buddies, -3 nobody, else a group
    QVariantMap row;          ///< the user's stored fields (UserStore row), refreshed on every change
    // Active bans, kept here so records need no look-ups; an end in the past means none.
    QDateTime audioBanSince, audioBanUntil, videoBanUntil, textBanUntil;
};

} // namespace brivo::server
