#pragma once

#include <QDateTime>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

// Tolerant readers for fields of server records and option values. A record's field type is never
// trusted: a text of digits reads as its number, any other wrong type reads as the given default.

namespace brivo::VariantUtil {

/// True for an invalid (absent) or null value.
bool isNone(const QVariant& v);
/// Numbers (and bools) as a 32-bit integer (truncated, clamped); text holding a number as that
/// number; everything else as `fallback`.
qint32 toInt(const QVariant& v, qint32 fallback = 0);
/// As toInt() with a 64-bit result.
qint64 toInt64(const QVariant& v, qint64 fallback = 0);
/// Numbers as themselves; text holding a number as that number; otherwise `fallback`.
double toDouble(const QVariant& v, double fallback = 0.0);
/// Booleans as themselves; the texts "true"/"false" (any case); numbers as non-zero; else fallback.
bool toBool(const QVariant& v, bool fallback = false);
/// Truth of a loose value: true, a non-zero number or any non-empty text (the text "0" included).
bool isTruthy(const QVariant& v);
/// Matches the text "1" and the number 1 alike.
bool isOne(const QVariant& v);
/// Text as itself, numbers as their shortest decimal text, everything else as `fallback`.
QString toString(const QVariant& v, const QString& fallback = {});
/// The value when it is a map (object record), else an empty map.
QVariantMap toMap(const QVariant& v);
/// The value when it is a list, else an empty list.
QVariantList toList(const QVariant& v);
/// Equal values of equal types, all the way down (QVariant's own == lets "0" equal 0).
bool isSame(const QVariant& a, const QVariant& b);
/// A date value, or an invalid QDateTime for anything else.
QDateTime toDateTime(const QVariant& v);

} // namespace brivo::VariantUtil
