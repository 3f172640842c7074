#include "util/DateUtils.h"

namespace brivo {

namespace {

// Year and month moved by whole months, then the day of the month re-applied so that a day
// beyond the new month's end spills into the next month.
QDateTime addMonthsCarrying(const QDateTime& date, qint64 months) {
    const QDate d = date.date();
    const qint64 total = qint64(d.year()) * 12 + (d.month() - 1) + months;
    const qint64 y = total >= 0 ? total / 12 : (total - 11) / 12;
    const int m = int(total - y * 12) + 1;
    if (y < -100000 || y > 100000)
        return date;
    const QDate first(int(y), m, 1);
    QDateTime out = date;
    out.setDate(first.addDays(d.day() - 1));
    return out;
}

} // namespace

QDateTime DateUtils::dateAdd(const QString& unit, qint64 amount, const QDateTime& date) {
    // Far beyond any calendar: keep the date rather than overflow the arithmetic below.
    if (amount > (qint64(1) << 40) || amount < -(qint64(1) << 40))
        return date;
    if (unit == YEAR)
        return addMonthsCarrying(date, amount * 12);
    if (unit == MONTH)
        return addMonthsCarrying(date, amount);
    if (unit == WEEK)
        return date.addDays(amount * 7);
    if (unit == DAY_OF_MONTH)
        return date.addDays(amount);
    if (unit == HOURS)
        return date.addSecs(amount * 3600);
    if (unit == MINUTES)
        return date.addSecs(amount * 60);
    if (unit == SECONDS)
        return date.addSecs(amount);
    if (unit == MILLISECONDS)
        return date.addMSecs(amount);
    return date;
}

} // namespace brivo
