#pragma once

#include <QObject>
#include <QSharedPointer>
#include <functional>

namespace brivo {

class ChatClient;

/// Values of the setting whoCanViewWebcam; any other value is the id of the one group allowed.
struct WhoCanViewWebcam {
    static constexpr qint32 EVERYONE = -1;
    static constexpr qint32 FRIENDS = -2;
    static constexpr qint32 NOBODY = -3;
};

/// Values of the setting whoCanSendPrivateMessage, coded as WhoCanViewWebcam.
struct WhoCanSendPrivateMesssage {
    static constexpr qint32 EVERYONE = -1;
    static constexpr qint32 FRIENDS = -2;
    static constexpr qint32 NOBODY = -3;
};

/// The decision shared by webcam viewing and private messages: may the local user reach a remote
/// user whose setting has value `who`? Allowed when the local user can rule the remote user;
/// otherwise NOBODY refuses, EVERYONE allows, FRIENDS asks the server whether the local user is
/// on the remote user's buddy list, and a group id allows members of that group only.
class WhoMay {
public:
    using Answer = std::function<void(bool allowed)>;

    /// Answers at once, or when the server has replied (FRIENDS); never when `context` is gone by
    /// then. No answer comes when the call is refused or lost.
    static void decide(const QSharedPointer<ChatClient>& local, const QSharedPointer<ChatClient>& remote,
                       qint32 who, QObject* context, Answer answer);
};

} // namespace brivo
