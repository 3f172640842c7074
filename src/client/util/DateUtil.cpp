#include "util/DateUtil.h"

#include "util/TimeSource.h"
#include "util/VariantUtil.h"

namespace brivo {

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
    const qint64 months = year * 12 + month;
    const int y = int(months >= 0 ? months / 12 : (months - 11) / 12);
    const int mon = int(months - qint64(y) * 12) + 1;
    QDate d(y, mon, 1);
    if (!d.isValid())
        return {};
    d = d.addDays(toInt(m.value(QStringLiteral("date")), 1) - 1);
    QDateTime out(d, QTime(0, 0), Qt::LocalTime);
    const qint64 secs = qint64(toInt(m.value(QStringLiteral("hours")))) * 3600 +
                        qint64(toInt(m.value(QStringLiteral("minutes")))) * 60 +
                        toInt(m.value(QStringLiteral("seconds")));
    out = out.addSecs(secs).addMSecs(ms);
    return out;
}

} // namespace brivo
