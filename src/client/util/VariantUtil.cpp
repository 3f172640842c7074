#include "util/VariantUtil.h"

#include <cmath>
#include <limits>

namespace brivo::VariantUtil {

namespace {

bool isNumberType(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// Writes `out` only when it returns true. A double that is already NaN still counts as a number
// here, so the integer readers test for it themselves.
bool numberOf(const QVariant& v, double& out) {
    if (isNumberType(v)) {
        out = v.toDouble();
        return true;
    }
    if (v.typeId() == QMetaType::Bool) {
        out = v.toBool() ? 1 : 0;
        return true;
    }
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return false;
        bool ok = false;
        // Whole-number text is tried first; "1.5", or digits too long for 64 bits, fall through to
        // the double parse.
        const qlonglong i = s.toLongLong(&ok);
        if (ok) {
            out = double(i);
            return true;
        }
        const double d = s.toDouble(&ok);
        if (ok && std::isfinite(d)) {
            out = d;
            return true;
        }
    }
    return false;
}

} // namespace

bool isNone(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

qint32 toInt(const QVariant& v, qint32 fallback) {
    if (v.typeId() == QMetaType::Int)
        return v.toInt();
    double d = 0;
    if (!numberOf(v, d) || std::isnan(d))
        return fallback;
    // Clamping comes before the cast because converting an out-of-range double to an integer is
    // undefined in C++. So 3e9 gives 2147483647, while -2.7 reaches the cast and truncates to -2.
    if (d >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (d <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return qint32(d);
}

qint64 toInt64(const QVariant& v, qint64 fallback) {
    // These types skip the double, whose 53-bit mantissa would round large identifiers.
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return v.toLongLong();
    double d = 0;
    if (!numberOf(v, d) || std::isnan(d))
        return fallback;
    // The limit lies just under 2^63 (about 9.223e18), so the cast below stays in range; values
    // from 9.2e18 upwards become the maximum.
    if (d >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (d <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return qint64(d);
}

double toDouble(const QVariant& v, double fallback) {
    double d = 0;
    return numberOf(v, d) ? d : fallback;
}

bool toBool(const QVariant& v, bool fallback) {
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (isNumberType(v))
        return v.toDouble() != 0;
    // Only the two words count as text here: "1" gives the fallback, although isOne() accepts it.
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
    }
    return fallback;
}

bool isTruthy(const QVariant& v) {
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (isNumberType(v)) {
        const double d = v.toDouble();
        return d != 0 && !std::isnan(d);
    }
    if (v.typeId() == QMetaType::QString)
        return !v.toString().isEmpty();
    if (isNone(v))
        return false;
    return true; // objects, lists and dates are things
}

bool isOne(const QVariant& v) {
    // The text is compared exactly, so "1.0" and " 1" do not match, and neither does the boolean
    // true.
    if (v.typeId() == QMetaType::QString)
        return v.toString() == QLatin1String("1");
    return isNumberType(v) && v.toDouble() == 1.0;
}

QString toString(const QVariant& v, const QString& fallback) {
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    if (isNumberType(v)) {
        const double d = v.toDouble();
        // Whole values print without exponent or fraction, 5.0 as "5". The limit stays below 2^53,
        // up to which a double holds each whole number exactly.
        if (d == std::floor(d) && std::fabs(d) < 9e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 17);
    }
    return fallback;
}

QVariantMap toMap(const QVariant& v) {
    if (v.typeId() == QMetaType::QVariantMap)
        return v.toMap();
    if (v.typeId() == QMetaType::QVariantHash) {
        QVariantMap m;
        const auto h = v.toHash();
        for (auto it = h.begin(); it != h.end(); ++it)
            m.insert(it.key(), it.value());
        return m;
    }
    return {};
}

QVariantList toList(const QVariant& v) {
    if (v.typeId() == QMetaType::QVariantList)
        return v.toList();
    if (v.typeId() == QMetaType::QStringList) {
        QVariantList out;
        for (const QString& s : v.toStringList())
            out.append(s);
        return out;
    }
    return {};
}

bool isSame(const QVariant& a, const QVariant& b) {
    if (a.typeId() != b.typeId() || a.isValid() != b.isValid())
        return false;
    if (a.typeId() == QMetaType::QVariantMap) {
        const QVariantMap ma = a.toMap(), mb = b.toMap();
        if (ma.size() != mb.size())
            return false;
        // QVariantMap iterates in key order, so equal maps meet pair by pair; the size check above
        // keeps `ib` from running past its end.
        for (auto ia = ma.begin(), ib = mb.begin(); ia != ma.end(); ++ia, ++ib)
            if (ia.key() != ib.key() || !isSame(ia.value(), ib.value()))
                return false;
        return true;
    }
    if (a.typeId() == QMetaType::QVariantList) {
        const QVariantList la = a.toList(), lb = b.toList();
        if (la.size() != lb.size())
            return false;
        for (qsizetype i = 0; i < la.size(); ++i)
            if (!isSame(la.at(i), lb.at(i)))
                return false;
        return true;
    }
    // Types already match here, so 1 and 1.0 were told apart earlier, at whatever depth they sit.
    return a == b;
}

QDateTime toDateTime(const QVariant& v) {
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    return {};
}

} // namespace brivo::VariantUtil
