#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace brivo {

/// Turns a date carried inside a server record into a local date of the device.
class DateUtil {
public:
    /// A date record (map with "fullYear", "month" counted from 0 as in a script Date, "date",
    /// "hours", "minutes", "seconds") or a date value, to a new local date with those fields and the
    /// millisecond part of the device clock now. None (invalid QDateTime) for none or any other value.
    static QDateTime getDate(const QVariant& record);
    /// A server text with its ISO 8601 times ("2026-12-24T18:50:39Z") written as local date and
    /// time words ("Thursday, 24 December 2026 at 19:50"); other text unchanged.
    static QString withLocalTimes(const QString& text);
};

} // namespace brivo
