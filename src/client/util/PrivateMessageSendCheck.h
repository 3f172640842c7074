#pragma once

#include <QSharedPointer>
#include <functional>

namespace brivo {

class ChatClient;

/// Whether the local user may send something private (a message, an invitation, a call signal,
/// a webcam-watching notice) to a user: yes when the local user can rule him, otherwise as the
/// user's whoCanSendPrivateMessage says (buddies-only asks the server).
class PrivateMessageSendCheck {
public:
    using Answer = std::function<void(bool allowed)>;
    using Check = std::function<void(const QSharedPointer<ChatClient>& remote, Answer answer)>;

    /// Answers through `callback`, at once or when the server has replied.
    static void allowSendPrivateMessage(Answer callback, const QSharedPointer<ChatClient>& remote);
    /// Replaces the decision (tests); null restores the real one.
    static void setCheck(Check check);
    /// A check that allows everything (tests of the layers below the decision).
    static Check allowEverything();
};

} // namespace brivo
