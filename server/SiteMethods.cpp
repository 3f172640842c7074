// Site administration that the older method families have no form for: the moderation log
// ("logs" tab) and the smilies ("emoticons" tab).
#include "protocol/RemoteMethods.h"
#include "protocol/ServerEventTypes.h"
#include "server/ChatCore.h"
#include "server/ServerLog.h"
#include "server/storage/ChatStore.h"

#include <QRegularExpression>

namespace brivo::server {

namespace Data = protocol::DataService;
namespace Ev = protocol::ServerEventTypes;
using amf::Value;

namespace {

constexpr int kLogPageSize = 50;
constexpr int kMaxSmileyCodeChars = 32;

CallResult refusedCall() {
    return CallResult::refuse(QStringLiteral("Not allowed."));
}

Session* administrator(ChatCore& c, const CallContext& ctx, qint32 tab) {
    Session* s = c.sessionOf(ctx);
    return s && (c.rights().groupTabs(s->groupId) & tab) ? s : nullptr;
}

/// A smiley's image is a file name under "/images/": no folders, no leading dot.
bool isImageName(const QString& name) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9._-]{0,127}$"));
    return re.match(name).hasMatch();
}

bool isSmileyCode(const QString& code) {
    const QString t = code.trimmed();
    return !t.isEmpty() && t.size() <= kMaxSmileyCodeChars;
}

/// A smiley change answers the site's smilies as they are now, and tells every client so that
/// their palettes and messages follow without a new login.
CallResult smiliesNow(ChatCore& c, const CallContext& ctx) {
    const Value smilies = Value::fromVariant(c.store().content().smilies());
    const Session* s = c.sessionOf(ctx);
    c.events().toAll(Ev::NOTIFICATION_SMILIES_CHANGED, smilies, s ? s->userId : 0, 0);
    return CallResult::of(smilies);
}

} // namespace

void registerSiteMethods(ChatCore& core) {
    ChatCore* c = &core;

    // Page 0 holds the newest entries.
    core.addMethod(Data::GET_MODERATION_LOG, "i", [c](const CallContext& ctx, CallArgs& a) {
        if (!administrator(*c, ctx, TabLogs) || a.id(0) < 0 || a.id(0) > 100000)
            return refusedCall();
        const int page = static_cast<int>(a.integer(0));
        return CallResult::of(
            Value::fromVariant(c->store().moderationLog().recent(kLogPageSize, page * kLogPageSize)));
    });

    core.addMethod(Data::ADD_SMILEY, "ss", [c](const CallContext& ctx, CallArgs& a) {
        Session* s = administrator(*c, ctx, TabEmoticons);
        if (!s || !isSmileyCode(a.text(0)) || !isImageName(a.text(1)))
            return refusedCall();
        if (!c->store().content().addSmiley(a.text(0), a.text(1)))
            return CallResult::refuse(QStringLiteral("The code is taken."));
        qCInfo(lcChatCore) << "user" << s->userId << "added a smiley";
        return smiliesNow(*c, ctx);
    });

    core.addMethod(Data::CHANGE_SMILEY, "ss", [c](const CallContext& ctx, CallArgs& a) {
        if (!administrator(*c, ctx, TabEmoticons) || !isSmileyCode(a.text(1)))
            return refusedCall();
        if (!c->store().content().changeSmiley(a.text(0), a.text(1)))
            return CallResult::refuse(QStringLiteral("No such smiley, or the new code is taken."));
        return smiliesNow(*c, ctx);
    });

    core.addMethod(Data::REMOVE_SMILEY, "s", [c](const CallContext& ctx, CallArgs& a) {
        if (!administrator(*c, ctx, TabEmoticons))
            return refusedCall();
        if (!c->store().content().removeSmiley(a.text(0)))
            return CallResult::refuse(QStringLiteral("No such smiley."));
        return smiliesNow(*c, ctx);
    });
}

} // namespace brivo::server
