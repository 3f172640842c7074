#pragma once

#include <QDateTime>
#include <QString>

namespace brivo {

/// Adds an amount to one field of a date, carrying overflow as the calendar does.
class DateUtils {
public:
    // Units, named by the date field they change.
    static inline const QString YEAR = QStringLiteral("fullYear");
    static inline const QString MONTH = QStringLiteral("month");
    static inline const QString WEEK = QStringLiteral("week");
    static inline const QString DAY_OF_MONTH = QStringLiteral("date");
    static inline const QString HOURS = QStringLiteral("hours");
    static inline const QString MINUTES = QStringLiteral("minutes");
    static inline const QString SECONDS = QStringLiteral("seconds");
    static inline const QString MILLISECONDS = QStringLiteral("milliseconds");

    /// A new date: `date` with `amount` added to the field of `unit` ("week" adds 7 x amount days).
    /// An unknown unit returns an unchanged copy; 31 January + 1 month is 3 March (day overflow
    /// carries), not the last day of February.
    static QDateTime dateAdd(const QString& unit, qint64 amount, const QDateTime& date);
};

} // namespace brivo
