#pragma once

// Private to the library: the table of complex values a reader refers back to, shared by the
// AMF0, AMF3 and JSON readers.

#include "AmfValue.h"

#include <QList>

#include <vector>

namespace brivo::amf::detail {

/// Complex values in order of first appearance. A value enters before its members are read, so
/// a member may refer to a value around it: that becomes a back-reference node (levels up), and
/// no body ever holds itself. A finished value whose members refer to values around it means
/// something else wherever else it appears, so a later reference to it is refused.
class RefTable {
public:
    enum class Found { Value, OutOfRange, ReachesOut };

    qsizetype size() const { return m_values.size(); }
    /// Room for n more values (a reader that knows how many are coming).
    void reserve(qsizetype n) {
        m_values.reserve(m_values.size() + n);
        m_state.reserve(m_state.size() + size_t(n));
    }
    /// Enters a value whose members follow; close() it when they are read.
    qsizetype open(const Value& v) {
        m_state.push_back(int(m_open.size()));
        m_open.push_back({int(m_open.size())});
        m_values.append(v);
        return m_values.size() - 1;
    }
    /// Enters a value without members (date, XML, ByteArray, numeric vector).
    void add(const Value& v) {
        m_state.push_back(kDone);
        m_values.append(v);
    }
    /// The members of the innermost open value (entered as idx) are read.
    void close(qsizetype idx) {
        const int level = int(m_open.size()) - 1;
        const int reach = m_open.back().reach;
        m_open.pop_back();
        m_state[size_t(idx)] = reach < level ? kReachesOut : kDone;
        if (!m_open.empty())
            m_open.back().reach = qMin(m_open.back().reach, reach);
    }
    /// What a reference to idx stands for at the current position.
    Found find(qsizetype idx, Value& out) {
        if (idx < 0 || idx >= m_values.size())
            return Found::OutOfRange;
        const int state = m_state[size_t(idx)];
        if (state == kReachesOut)
            return Found::ReachesOut;
        if (state == kDone) {
            out = m_values.at(idx);
            return Found::Value;
        }
        out = Value::backReference(int(m_open.size()) - state);
        m_open.back().reach = qMin(m_open.back().reach, state);
        return Found::Value;
    }
    /// The reason to give for a reference that find() refused.
    static QString refusal(Found f, qsizetype idx, qsizetype size) {
        if (f == Found::OutOfRange)
            return QStringLiteral("reference %1 out of range (%2 objects so far)").arg(idx).arg(size);
        return QStringLiteral("reference %1 is to a value whose members refer to values around it, "
                              "which means another value here")
            .arg(idx);
    }

private:
    static constexpr int kDone = -1;
    static constexpr int kReachesOut = -2;
    struct Open {
        int reach; ///< the outermost level its members (at any depth) refer to
    };
    QList<Value> m_values;
    std::vector<int> m_state; ///< per value: its open level, kDone or kReachesOut
    std::vector<Open> m_open;
};

} // namespace brivo::amf::detail
