/*
 * Works through the checks in order and answers at the first one that settles the matter; only
 * FRIENDS hands the callback on to a server call.
 */
#include "chat/client/WhoCan.h"

#include "chat/client/ChatGroup.h"
#include "chat/client/models/ChatClient.h"
#include "chat/client/service/red5/ChatClientRed5Service.h"
#include "util/VariantUtil.h"

namespace brivo {

void WhoMay::decide(const QSharedPointer<ChatClient>& local, const QSharedPointer<ChatClient>& remote,
                    qint32 who, QObject* context, Answer answer) {
    if (!answer)
        return;
    if (!local || !remote) {
        answer(false);
        return;
    }
    // Comes before the switch, so even NOBODY does not keep out a user who can rule the remote
    // one.
    if (local->canRule(remote.data())) {
        answer(true);
        return;
    }
    switch (who) {
    case WhoCanViewWebcam::NOBODY:
        answer(false);
        return;
    case WhoCanViewWebcam::EVERYONE:
        answer(true);
        return;
    case WhoCanViewWebcam::FRIENDS:
        ChatClientRed5Service(context, [answer](const QVariant& result) {
            answer(VariantUtil::toBool(result));
        }).isBuddy2(remote->id(), local->id());
        return;
    default: {
        // Here who is a group id: with 7, a local user in group 7 is allowed, and one without a
        // group is refused.
        const auto group = local->group();
        answer(group && group->id() == who);
        return;
    }
    }
}

} // namespace brivo
