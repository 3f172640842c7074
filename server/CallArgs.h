#pragma once

#include "amf/AmfValue.h"
#include "storage/Id.h"

#include <QString>
#include <optional>

namespace brivo::server {

/// The one argument of a remote call, the ordered array of its values, with typed readers.
/// A shape string checks count and types at once, one letter per value:
///   s text         S text or null       i id (integer number, or text of digits)
///   I id or null   b boolean            f flag (boolean, or the text "true"/"false")
///   n number (or text of a number)       d date (or a number of ms, or null)
///   l list         o object             * anything
/// Letters after a '|' are optional trailing values, added by later versions of a method: a
/// call may stop before any of them ("siIid|S" takes five or six values).
class CallArgs {
public:
    CallArgs() = default;
    /// A call's arguments as they came off the wire: one array, or nothing at all.
    explicit CallArgs(const amf::ValueList& wireArgs);

    /// True when the count fits the shape and each value fits its letter; else why() says which.
    bool matches(const char* shape);
    QString why() const { return m_why; }

    qsizetype count() const { return m_values.size(); }
    const amf::Value& at(qsizetype i) const;
    bool isNull(qsizetype i) const { return at(i).isNullOrUndefined(); }

    QString text(qsizetype i) const;   ///< text, or empty
    Id id(qsizetype i) const;          ///< id read as 'i' reads it, 0 when it is none
    qint64 integer(qsizetype i) const; ///< a count, page or scope sent as an 'i' value, 0 when none
    bool flag(qsizetype i) const;      ///< 'b' or 'f' value
    double dateMs(qsizetype i) const;  ///< 'd' value in ms since the epoch, 0 when null
    double number(qsizetype i) const;  ///< 'n' value

    /// Integer from a number or a text of (optionally signed) digits; nothing otherwise.
    static std::optional<qint64> toInteger(const amf::Value& v);
    static std::optional<Id> toId(const amf::Value& v) {
        const auto n = toInteger(v);
        return n ? std::optional<Id>(*n) : std::nullopt;
    }

private:
    amf::ValueList m_values;
    bool m_valid = true; ///< false when the wire argument was not an array
    QString m_why;
};

} // namespace brivo::server
