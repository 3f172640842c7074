/*
 * Unwraps the wire arguments of a remote call into a list of values, checks that list against a
 * shape string and hands out single values by type. The constructor does not report a bad wire
 * form itself; it marks the object invalid, and matches() turns that, a wrong count or a wrong
 * type into a reason kept in m_why. The readers report nothing: a missing or unconvertible value
 * comes back as an empty or zero result, so a handler has to run matches() first to tell a real
 * zero from a bad value.
 */
#include "server/CallArgs.h"

#include <cmath>
#include <cstring>

namespace brivo::server {

CallArgs::CallArgs(const amf::ValueList& wireArgs) {
    // "ping" and friends come with no argument at all; every other method with one array.
    if (wireArgs.isEmpty())
        return;
    const amf::Value& first = wireArgs.first();
    // A lone null or undefined counts as an empty list. Two or more wire values, or one of another
    // type, only clear m_valid, and the call is refused when matches() runs.
    if (wireArgs.size() == 1 && first.type() == amf::Value::Type::Array)
        m_values = first.list();
    else if (wireArgs.size() == 1 && first.isNullOrUndefined())
        m_values.clear();
    else
        m_valid = false;
}

const amf::Value& CallArgs::at(qsizetype i) const {
    static const amf::Value none;
    return i >= 0 && i < m_values.size() ? m_values[i] : none;
}

std::optional<qint64> CallArgs::toInteger(const amf::Value& v) {
    if (v.isNumeric()) {
        const double d = v.toNumber();
        // Doubles hold every integer exactly up to 2^53, about 9.007e15, so this bound keeps the
        // cast below exact. 2.5, NaN and the infinities give nothing.
        if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.0e15)
            return std::nullopt;
        return static_cast<qint64>(d);
    }
    if (v.isString()) {
        const QString s = v.toString().trimmed();
        // Eighteen characters, sign included, cannot overflow qint64, whose maximum has 19 digits.
        if (s.isEmpty() || s.size() > 18)
            return std::nullopt;
        bool ok = false;
        const qint64 n = s.toLongLong(&ok);
        if (ok)
            return n;
    }
    return std::nullopt;
}

static bool fits(char letter, const amf::Value& v) {
    using T = amf::Value::Type;
    switch (letter) {
    case 's':
        return v.isString();
    case 'S':
        return v.isString() || v.isNullOrUndefined();
    case 'i':
        return CallArgs::toInteger(v).has_value();
    case 'I':
        return v.isNullOrUndefined() || CallArgs::toInteger(v).has_value();
    case 'n':
        if (v.isNumeric())
            return std::isfinite(v.toNumber());
        if (v.isString()) {
            bool ok = false;
            const double d = v.toString().toDouble(&ok);
            return ok && std::isfinite(d);
        }
        return false;
    case 'b':
        return v.type() == T::Boolean;
    case 'f':
        return v.type() == T::Boolean ||
               (v.isString() && (v.toString() == "true" || v.toString() == "false"));
    case 'd':
        return v.type() == T::Date || v.isNumeric() || v.isNullOrUndefined();
    case 'l':
        return v.type() == T::Array;
    case 'o':
        return v.isMap();
    case '*':
        return true;
    default:
        // An unknown letter fits nothing, so a mistyped shape refuses the value in that place
        // instead of passing it unchecked.
        return false;
    }
}

bool CallArgs::matches(const char* shape) {
    if (!m_valid) {
        m_why = QStringLiteral("the argument is not one array of values");
        return false;
    }
    const char* bar = std::strchr(shape, '|');
    const qsizetype required = bar ? bar - shape : static_cast<qsizetype>(std::strlen(shape));
    const qsizetype optional = bar ? static_cast<qsizetype>(std::strlen(bar + 1)) : 0;
    if (m_values.size() < required || m_values.size() > required + optional) {
        m_why = optional == 0
                    ? QStringLiteral("expected %1 values, got %2").arg(required).arg(m_values.size())
                    : QStringLiteral("expected %1 to %2 values, got %3")
                          .arg(required)
                          .arg(required + optional)
                          .arg(m_values.size());
        return false;
    }
    for (qsizetype i = 0; i < m_values.size(); ++i) {
        // For "siIid|S" required is 5, so value 5 reads bar[1 + 5 - 5], the 'S' after the bar.
        // Without a bar the count check has already made the size equal to required, so the null
        // bar is not touched.
        const char letter = i < required ? shape[i] : bar[1 + i - required];
        if (!fits(letter, m_values[i])) {
            m_why = QStringLiteral("value %1 has the wrong type").arg(i);
            return false;
        }
    }
    m_why.clear();
    return true;
}

QString CallArgs::text(qsizetype i) const {
    return at(i).toString();
}

Id CallArgs::id(qsizetype i) const {
    return toId(at(i)).value_or(0);
}

qint64 CallArgs::integer(qsizetype i) const {
    return toInteger(at(i)).value_or(0);
}

bool CallArgs::flag(qsizetype i) const {
    const amf::Value& v = at(i);
    // Any text but "true" reads as false; matches() with 'f' has already limited texts to the two
    // spellings.
    if (v.isString())
        return v.toString() == "true";
    return v.toBool();
}

double CallArgs::number(qsizetype i) const {
    const amf::Value& v = at(i);
    return v.isString() ? v.toString().toDouble() : v.toNumber();
}

double CallArgs::dateMs(qsizetype i) const {
    const amf::Value& v = at(i);
    if (v.type() == amf::Value::Type::Date)
        return v.dateMs();
    if (v.isNumeric())
        return v.toNumber();
    return 0;
}

} // namespace brivo::server
