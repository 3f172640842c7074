#include "util/PrivateMessageSendCheck.h"

namespace brivo {

namespace {
PrivateMessageSendCheck::Check& installed() {
    thread_local PrivateMessageSendCheck::Check check;
    return check;
}
} // namespace

void PrivateMessageSendCheck::allowSendPrivateMessage(Answer callback,
                                                      const QSharedPointer<ChatClient>& remote) {
    if (!callback)
        return;
    if (const auto& check = installed())
        check(remote, std::move(callback));
    else
        callback(true);
}

void PrivateMessageSendCheck::setCheck(Check check) {
    installed() = std::move(check);
}

} // namespace brivo
