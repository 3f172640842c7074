#pragma once

// Private to the library: helpers for the hot decoding paths.

#include <QByteArrayView>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

namespace brivo::amf::detail {

/// Whole numbers that fit become int or qint64, as the client's tree wants them.
inline QVariant numberToVariant(double d) {
    if (d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max()) {
        const int i = int(d);
        if (double(i) == d && !(i == 0 && std::signbit(d)))
            return QVariant(i);
        return QVariant(d);
    }
    if (std::isfinite(d) && d == std::trunc(d) && d >= -9.2e18 && d <= 9.2e18)
        return QVariant(qint64(d));
    return QVariant(d);
}

/// Decodes UTF-8 member names (and other short texts) once per buffer: records repeat the same
/// names, and sharing one QString spares the conversion and the allocation.
class TextCache {
public:
    /// Sized for an input of inputSize bytes; small inputs (most messages) get no cache at all.
    explicit TextCache(qsizetype inputSize) {
        while (m_slotCount < 1024 && m_slotCount * 64 < inputSize)
            m_slotCount *= 2;
        if (inputSize < 2048)
            m_slotCount = 0;
    }

    QString get(const char* p, qsizetype n) {
        if (n == 0)
            return QString();
        if (n > kMaxLength || m_slotCount == 0)
            return QString::fromUtf8(p, n);
        if (m_slots.empty())
            m_slots.resize(size_t(m_slotCount));
        // Length and the first and last (up to) 8 bytes spread well enough for names.
        quint64 a = 0, b = 0;
        std::memcpy(&a, p, size_t(qMin<qsizetype>(n, 8)));
        std::memcpy(&b, p + n - qMin<qsizetype>(n, 8), size_t(qMin<qsizetype>(n, 8)));
        const quint64 mixed = (a * 0x9E3779B97F4A7C15ull) ^ (b * 0xC2B2AE3D27D4EB4Full) ^ quint64(n);
        const quint32 h = quint32(mixed >> 32) ^ quint32(mixed);
        Slot& s = m_slots[h & quint32(m_slotCount - 1)];
        if (s.size == n && std::memcmp(s.data, p, size_t(n)) == 0)
            return s.text;
        s.data = p;
        s.size = n;
        s.text = QString::fromUtf8(p, n);
        return s.text;
    }

    static constexpr qsizetype kMaxLength = 32;

private:
    struct Slot {
        const char* data = nullptr; ///< points into the buffer being decoded
        qsizetype size = -1;
        QString text;
    };
    std::vector<Slot> m_slots;
    qsizetype m_slotCount = 64;
};

/// Per nesting level: the previous record's member names, as bytes in the buffer and decoded.
/// Records of one kind repeat their names in order, so a byte comparison usually finds the name
/// without decoding or hashing.
class NameRecall {
public:
    const QString& name(size_t i, QByteArrayView bytes, TextCache& cache) {
        if (i >= m_wire.size()) {
            m_wire.push_back(bytes);
            m_names.push_back(cache.get(bytes.data(), bytes.size()));
        } else if (m_wire[i] != bytes) {
            m_wire[i] = bytes;
            m_names[i] = cache.get(bytes.data(), bytes.size());
        }
        return m_names[i];
    }

private:
    std::vector<QByteArrayView> m_wire;
    std::vector<QString> m_names;
};

/// Fills a QVariantMap's tree from members in wire order. Records of one kind repeat their
/// names in order, so after the first record each member goes in with the right position hint
/// (an append, not a search). A wrong hint only costs time: the map orders correctly anyway.
/// The first member of a name wins, as in Value::member().
class MapFiller {
public:
    using Map = std::map<QString, QVariant>;

    void begin() {
        m_same = m_hinted;
        m_count = 0;
    }
    /// Where the value of member i goes, or nullptr for a repeated name.
    QVariant* insert(Map& map, const QString& name) {
        const size_t i = m_count++;
        if (i >= m_names.size()) {
            m_names.push_back(name);
            m_nodes.push_back(map.end());
            m_same = false;
        } else if (m_names[i].constData() != name.constData() && m_names[i] != name) {
            m_names[i] = name;
            m_same = false;
        }
        const Map::iterator hint = m_same && m_hint[i] >= 0 ? m_nodes[size_t(m_hint[i])] : map.end();
        const size_t before = map.size();
        const Map::iterator node = map.emplace_hint(hint, name, QVariant());
        m_nodes[i] = node;
        return map.size() == before ? nullptr : &node->second;
    }
    void end() {
        if (m_same && m_count == m_names.size())
            return;
        m_names.resize(m_count);
        m_nodes.resize(m_count);
        // For each position, the earlier one whose name follows it most closely. Only for
        // record-sized objects: the search is quadratic.
        m_hint.assign(m_count, -1);
        m_hinted = m_count <= 64;
        for (size_t a = 0; m_hinted && a < m_count; ++a) {
            for (size_t b = 0; b < a; ++b) {
                if (m_names[a] < m_names[b] && (m_hint[a] < 0 || m_names[b] < m_names[size_t(m_hint[a])]))
                    m_hint[a] = int(b);
            }
        }
    }

private:
    std::vector<QString> m_names;       ///< the previous record's names, in wire order
    std::vector<int> m_hint;            ///< per position: the earlier position to insert before, or -1
    std::vector<Map::iterator> m_nodes; ///< per position: the current record's node
    size_t m_count = 0;
    bool m_hinted = false;
    bool m_same = false;
};

} // namespace brivo::amf::detail
