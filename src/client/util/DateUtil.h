#pragma once

#include <QDateTime>
#include <QVariant>

namespace brivo {

/// Turns a date carried inside a server record into a local date of the device.
class DateUtil {
public:
    /// A date record (map with "fullYear", "month" counted from 0 as in a script Date, "date",
    /// "hours", "minutes", "seconds") or a date value, to a new local date with those fields and the
    /// millisecond part of the device clock now. None (invalid QDateTime) for none or any other value.
    static QDateTime getDate(const QVariant& record);
};

} // namespace brivo
