/*
 * Fetches the moderation log page by page, adds a readable "text" line to each entry and passes
 * the rows to setRecords(). m_page changes when an answer is accepted, not when it is requested,
 * so newer() and older() count from the page on show.
 */
#include "views/settings/LogsView.h"

#include "chat/client/service/red5/DataRed5Service.h"
#include "util/VariantUtil.h"

#include <QDateTime>

namespace brivo {

void LogsView::load(int page) {
    DataRed5Service(
        this,
        [this, page](const QVariant& result) {
            const QVariantList entries = VariantUtil::toList(result);
            // An empty page after the first means the log has ended: the rows and m_page stay as
            // they are. An empty page 0 is a normal answer and empties the list.
            if (entries.isEmpty() && page > 0)
                return setStatus(tr("No older entries."));
            QVariantList rows;
            for (const QVariant& e : entries) {
                QVariantMap entry = VariantUtil::toMap(e);
                entry.insert(QStringLiteral("text"), describe(entry));
                rows.append(entry);
            }
            m_page = page;
            emit pageChanged();
            setRecords(rows);
            setStatus(rows.isEmpty() ? tr("Nothing logged yet.") : QString());
        },
        refused())
        .getModerationLog(page);
}

// Gives the local time followed by, for example, "mod1 ban user7 (10 min) · spam". An empty target
// or detail and a minutes value of 0 or less are left out.
QString LogsView::describe(const QVariantMap& entry) {
    using VariantUtil::toString;
    const QDateTime at = VariantUtil::toDateTime(entry.value(QStringLiteral("at")));
    QString line = at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) + u' ' +
                   toString(entry.value(QStringLiteral("actor_login"))) + u' ' +
                   toString(entry.value(QStringLiteral("action")));
    const QString target = toString(entry.value(QStringLiteral("target_login")));
    if (!target.isEmpty())
        line += u' ' + target;
    const int minutes = VariantUtil::toInt(entry.value(QStringLiteral("minutes")));
    if (minutes > 0)
        line += QStringLiteral(" (%1 min)").arg(minutes);
    const QString detail = toString(entry.value(QStringLiteral("detail")));
    if (!detail.isEmpty())
        line += QStringLiteral(" · ") + detail;
    return line;
}

} // namespace brivo
