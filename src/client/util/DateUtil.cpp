/*
 * Converts server dates to the device's local time, either inside running text or from a single
 * record. withLocalTimes() rewrites the matches of one pattern and copies the rest. getDate()
 * accepts a date value or a field map and takes its milliseconds from TimeSource.
 */
#include "util/DateUtil.h"

#include "util/TimeSource.h"
#include "util/VariantUtil.h"

#include <QLocale>
#include <QObject>
#include <QRegularExpression>

namespace brivo {

QString DateUtil::withLocalTimes(const QString& text) {
    // Seconds, fraction and zone are optional. A time without a zone is read as local already, so
    // its hour does not shift.
    static const QRegularExpression iso(
        QStringLiteral(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}(:\d{2}(\.\d+)?)?(Z|[+-]\d{2}:\d{2})?)"));
    QString out;
    qsizetype from = 0;
    for (auto it = iso.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QDateTime when = QDateTime::fromString(m.captured(), Qt::ISODate);
        out += text.mid(from, m.capturedStart() - from);
        if (when.isValid()) {
            const QDateTime local = when.toLocalTime();
            const QLocale locale;
            out += QObject::tr("%1 at %2")
                       .arg(locale.toString(local.date(), QStringLiteral("dddd, d MMMM yyyy")),
                            locale.toString(local.time(), QStringLiteral("HH:mm")));
        } else {
            // The pattern checks digits, not the calendar: month 13 matches but gives no valid
            // date, so the original text is kept.
            out += m.captured();
        }
        from = m.capturedEnd();
    }
    return out + text.mid(from);
}

QDateTime DateUtil::getDate(const QVariant& record) {
    const int ms = TimeSource::instance()->now().time().msec();
    if (record.typeId() == QMetaType::QDateTime) {
        const QDateTime local = record.toDateTime().toLocalTime();
        if (!local.isValid())
            return {};
        QTime t = local.time();
        t.setHMS(t.hour(), t.minute(), t.second(), ms);
        return QDateTime(local.date(), t, Qt::LocalTime);
    }
    if (record.typeId() != QMetaType::QVariantMap)
        return {};
    const QVariantMap m = record.toMap();
    using VariantUtil::toInt;
    // Build from the first of the month so a day beyond the month's end carries forward instead
    // of depending on today's month.
    const qint64 year = toInt(m.value(QStringLiteral("fullYear")));
    const qint64 month = toInt(m.value(QStringLiteral("month")));
    // Counting in months lets an out-of-range month carry into the year: 2025 with month 12 is
    // 24312, giving 2026 and January. Below zero the division must round down: -1 gives year -1
    // and December.
    const qint64 months = year * 12 + month;
    const int y = int(months >= 0 ? months / 12 : (months - 11) / 12);
    const int mon = int(months - qint64(y) * 12) + 1;
    QDate d(y, mon, 1);
    if (!d.isValid())
        return {};
    // A missing day counts as 1. For February 2026 with day 31, 30 days are added to 1 February,
    // giving 3 March.
    d = d.addDays(toInt(m.value(QStringLiteral("date")), 1) - 1);
    QDateTime out(d, QTime(0, 0), Qt::LocalTime);
    // Added to midnight as seconds, so 25 hours run into the next day. The 64-bit products cannot
    // overflow as int ones could.
    const qint64 secs = qint64(toInt(m.value(QStringLiteral("hours")))) * 3600 +
                        qint64(toInt(m.value(QStringLiteral("minutes")))) * 60 +
                        toInt(m.value(QStringLiteral("seconds")));
    out = out.addSecs(secs).addMSecs(ms);
    return out;
}

} // namespace brivo
