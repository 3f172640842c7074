#pragma once

#include <QString>

namespace brivo {

/// Names of the notification sounds: each is the file name the web server keeps under /sounds/.
namespace SoundType {
inline const QString INVITE_RECEIVED = QStringLiteral("invitereceived.mp3");
inline const QString USER_ENTER_ROOM = QStringLiteral("userenterroom.mp3");
inline const QString USER_LEAVE_ROOM = QStringLiteral("userleaveroom.mp3");
inline const QString WELCOME_MESSAGE = QStringLiteral("welcomemessage.mp3");
inline const QString PRIVATE_WINDOW_OPEN = QStringLiteral("pm.mp3");
inline const QString PUBLIC_MESSAGE_RECEIVED = QStringLiteral("publicmsg.mp3");
inline const QString KICK = QStringLiteral("kick.mp3");
inline const QString BAN = QStringLiteral("ban.mp3");
} // namespace SoundType

} // namespace brivo
