#pragma once

#include <QDebug>
#include <QHashFunctions>
#include <QVariant>
#include <QtGlobal>
#include <compare>
#include <concepts>

namespace brivo::server {

/// The id of a stored user, room, group, ban or message: the database's 64-bit row id, one type
/// from the tables up to the sessions and the event records.
///
/// Any integer becomes an Id. Out of it come only the whole 64 bits: value(), a QVariant holding
/// them (SQL bindings, records) and toDouble() (an AMF number, exact up to 2^53). So an id is not
/// cut to 32 bits by an assignment or a cast: static_cast<int>(id) does not compile.
class Id {
public:
    constexpr Id() = default;
    template <std::integral T>
    constexpr Id(T value) // NOLINT(google-explicit-constructor): widening only
        : m_value(static_cast<qint64>(value)) {
        static_assert(sizeof(T) <= sizeof(qint64), "an id fits in 64 bits");
    }

    constexpr qint64 value() const { return m_value; }
    constexpr double toDouble() const { return static_cast<double>(m_value); }
    operator QVariant() const { return QVariant(m_value); } // NOLINT(google-explicit-constructor)
    /// Stored rows start at 1: 0 means none.
    constexpr explicit operator bool() const { return m_value != 0; }

    friend constexpr bool operator==(Id, Id) = default;
    friend constexpr std::strong_ordering operator<=>(Id, Id) = default;

private:
    qint64 m_value = 0;
};

inline size_t qHash(Id id, size_t seed = 0) noexcept {
    return ::qHash(id.value(), seed);
}

inline QDebug operator<<(QDebug debug, Id id) {
    return debug << id.value();
}

} // namespace brivo::server
