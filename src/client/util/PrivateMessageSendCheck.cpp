/*
 * Hands the question to the check installed on the calling thread, or to decide() when there is
 * none. The answer arrives through the callback, possibly after the call has returned, so callers
 * must continue from there.
 */
#include "util/PrivateMessageSendCheck.h"

#include "chat/client/ClientSettings.h"
#include "chat/client/WhoCan.h"
#include "chat/client/models/ChatClient.h"

#include <QCoreApplication>

namespace brivo {

namespace {
PrivateMessageSendCheck::Check& installed() {
    // Each thread has its own check, so setCheck() affects only the thread that calls it.
    thread_local PrivateMessageSendCheck::Check check;
    return check;
}

void decide(const QSharedPointer<ChatClient>& remote, PrivateMessageSendCheck::Answer answer) {
    // A null user, or one without settings, is treated as accepting messages from everyone.
    const ClientSettings* settings = remote ? remote->settings() : nullptr;
    const qint32 who = settings ? settings->whoCanSendPrivateMessage() : WhoCanSendPrivateMesssage::EVERYONE;
    // The buddies-only reply is awaited for as long as the process runs.
    WhoMay::decide(ChatClient::getLocalChatClient(), remote, who, QCoreApplication::instance(),
                   std::move(answer));
}
} // namespace

void PrivateMessageSendCheck::allowSendPrivateMessage(Answer callback,
                                                      const QSharedPointer<ChatClient>& remote) {
    // With nobody to answer, no check runs; calling an empty std::function would throw.
    if (!callback)
        return;
    if (const auto& check = installed())
        check(remote, std::move(callback));
    else
        decide(remote, std::move(callback));
}

void PrivateMessageSendCheck::setCheck(Check check) {
    installed() = std::move(check);
}

PrivateMessageSendCheck::Check PrivateMessageSendCheck::allowEverything() {
    return [](const QSharedPointer<ChatClient>&, Answer answer) {
        answer(true);
    };
}

} // namespace brivo
