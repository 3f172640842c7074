#pragma once

// Still to come: the real decision (who-can settings, buddies-only through the server, rule over
// the user's group). Until then the installed check allows everything; replace it with setCheck().

#include <QSharedPointer>
#include <functional>

namespace brivo {

class ChatClient;

/// Whether the local user may send something private to a user.
class PrivateMessageSendCheck {
public:
    using Answer = std::function<void(bool allowed)>;
    using Check = std::function<void(const QSharedPointer<ChatClient>& remote, Answer answer)>;

    /// Answers through `callback`, at once or when the server has replied.
    static void allowSendPrivateMessage(Answer callback, const QSharedPointer<ChatClient>& remote);
    /// Installs the decision; null restores allow-everything.
    static void setCheck(Check check);
};

} // namespace brivo
