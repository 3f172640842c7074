/*
 * Fetches the ban records, adds a display line to each and hands them to the list form as rows.
 * Lifting a ban sends the selected row's user id or address to the server, then fetches the whole
 * list again, so the rows come from the server's answer and are not edited locally.
 */
#include "views/settings/BannedViews.h"

#include "chat/client/service/red5/ChatRoomRed5Service.h"
#include "util/VariantUtil.h"

#include <QDateTime>

namespace brivo {

void BannedViews::load() {
    ChatRoomRed5Service(
        this,
        [this](const QVariant& result) {
            QVariantList rows;
            for (const QVariant& r : VariantUtil::toList(result)) {
                QVariantMap ban = VariantUtil::toMap(r);
                // The line is added to the record itself, so the row still carries the user_id and
                // address that unbanSelected() reads.
                ban.insert(QStringLiteral("text"), describe(ban));
                rows.append(ban);
            }
            setRecords(rows);
            setStatus(rows.isEmpty() ? tr("Nobody is banned.") : QString());
        },
        refused())
        .bannedIPs();
}

void BannedViews::unbanSelected() {
    const QVariantMap ban = selected();
    if (ban.isEmpty())
        return;
    const qint32 userId = VariantUtil::toInt(ban.value(QStringLiteral("user_id")));
    // Runs as the result callback, so the list is fetched only after the server has answered the
    // unban.
    auto reload = [this](const QVariant&) {
        load();
    };
    if (userId > 0)
        ChatRoomRed5Service(this, reload, refused()).unbanClient(userId);
    else
        ChatRoomRed5Service(this, reload, refused())
            .unbanIP(VariantUtil::toString(ban.value(QStringLiteral("address"))));
}

QString BannedViews::describe(const QVariantMap& ban) {
    const QString who = VariantUtil::toString(ban.value(QStringLiteral("login")));
    const QString address = VariantUtil::toString(ban.value(QStringLiteral("address")));
    const QDateTime until = VariantUtil::toDateTime(ban.value(QStringLiteral("until")));
    // Login "ann" with an address gives "ann (address)"; with either one empty, the other stands
    // alone without brackets.
    QString line = who.isEmpty()       ? address
                   : address.isEmpty() ? who
                                       : who + QStringLiteral(" (") + address + u')';
    line += QStringLiteral(" · ") + VariantUtil::toString(ban.value(QStringLiteral("kind")));
    // A ban without a valid end date gets no "until" part.
    if (until.isValid())
        line +=
            QStringLiteral(" · until ") + until.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    return line;
}

} // namespace brivo
