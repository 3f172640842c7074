// AMF0 straight into the client's tree (the grammar is at the top of Amf0.cpp). Gives what
// decoding to a Value and calling Value::toVariant() gives, without the intermediate tree.

#include "Amf0.h"

#include "Amf3Codec.h"
#include "AmfCursor.h"
#include "AmfFast.h"

#include <deque>
#include <map>
#include <vector>

namespace brivo::amf {

using detail::Cursor;

namespace {

// Parses one AMF0 value directly into QVariants: objects and ECMA arrays become maps, strict
// arrays become lists, and class names are dropped. decodeAmf0ToVariant() drives it and accepts a
// buffer only if one value fills it. readValue() and readMembers() recurse over a shared cursor,
// while finished complex values are kept by index for later references. The grammar is handled
// separately from Amf0Decoder, so a change to what is accepted has to be made in both to keep
// their results equal.
class Amf0VariantDecoder {
public:
    Amf0VariantDecoder(QByteArrayView data, DecodeLimits limits)
        : m_c(data.data(), data.size())
        , m_maxDepth(limits.maxDepth)
        , m_amf3(m_c, limits.maxDepth)
        , m_names(data.size())
        , m_texts(data.size()) {}

    Cursor& cursor() { return m_c; }
    bool readValue(QVariant& out);

private:
    /// Per depth: the previous record's names there (as bytes and decoded), and their order.
    struct Level {
        detail::NameRecall names;
        detail::MapFiller filler;
    };

    bool readText(qsizetype len, qsizetype at, QString& out, const char* what, bool name = false) {
        if (len > m_c.left())
            return m_c.fail(at, QStringLiteral("%1 length %2 exceeds the %3 bytes left")
                                    .arg(QLatin1String(what))
                                    .arg(len)
                                    .arg(m_c.left()));
        out = (name ? m_names : m_texts).get(m_c.take(len), len);
        return true;
    }
    bool readMembers(QVariant& out);
    // The caller lowers the depth again on success only; after a failure the decoder is discarded
    // with its call.
    bool enter(qsizetype at) {
        if (m_c.depth >= m_maxDepth)
            return m_c.fail(at, QStringLiteral("nesting deeper than %1 levels").arg(m_maxDepth));
        ++m_c.depth;
        return true;
    }
    // Reserves the index before the content is read, so an outer object gets 0 and the one inside
    // it 1. The placeholder is an invalid QVariant, and m_complete records separately that it is
    // not yet usable.
    qsizetype registerRef() {
        m_refs.append(QVariant());
        m_complete.push_back(false);
        return m_refs.size() - 1;
    }

    Cursor m_c;
    int m_maxDepth;
    detail::Amf3Decoder m_amf3;
    QList<QVariant> m_refs;
    // Runs parallel to m_refs; both grow only in registerRef().
    std::vector<bool> m_complete;
    detail::TextCache m_names; ///< member names, apart so that values cannot evict them
    detail::TextCache m_texts;
    std::deque<Level> m_levels; ///< by depth; a deque keeps references stable as it grows
};

// Builds the map in a local and assigns out at the end. Nested objects run at a greater depth and
// so use another Level, leaving this one's filler undisturbed between begin() and end().
bool Amf0VariantDecoder::readMembers(QVariant& out) {
    while (m_levels.size() <= size_t(m_c.depth))
        m_levels.emplace_back();
    Level& level = m_levels[m_c.depth];
    detail::MapFiller::Map map;
    level.filler.begin();
    for (size_t i = 0;; ++i) {
        const qsizetype at = m_c.offset();
        quint16 len = 0;
        if (!m_c.u16(len, "a member name"))
            return false;
        // Without a 09 after it, an empty name is a normal key.
        if (len == 0 && m_c.left() > 0 && *m_c.pos() == 0x09) {
            m_c.take(1);
            break;
        }
        if (len > m_c.left())
            return m_c.fail(
                at,
                QStringLiteral("member name length %1 exceeds the %2 bytes left").arg(len).arg(m_c.left()));
        const QByteArrayView bytes(m_c.take(len), len);
        QVariant ignored;
        QVariant* slot = level.filler.insert(map, level.names.name(i, bytes, m_names));
        // The value is read even when there is no slot for it, because the cursor has to move past
        // it to reach the next name. Nested reads fill their own maps, not this one, so the slot
        // stays usable meanwhile.
        if (!readValue(slot ? *slot : ignored))
            return false;
    }
    level.filler.end();
    out = QVariant(QVariantMap(std::move(map)));
    return true;
}

// Consumes the same bytes per marker as Amf0Decoder::readValue(), but several markers give the
// same kind of result, so the original type cannot be recovered from the tree.
bool Amf0VariantDecoder::readValue(QVariant& out) {
    const qsizetype at = m_c.offset();
    quint8 marker = 0;
    if (!m_c.u8(marker, "an AMF0 marker"))
        return false;
    switch (marker) {
    case 0x00: {
        double d = 0;
        if (!m_c.f64(d, "an AMF0 number"))
            return false;
        out = detail::numberToVariant(d);
        return true;
    }
    case 0x01: {
        quint8 b = 0;
        if (!m_c.u8(b, "an AMF0 boolean"))
            return false;
        out = QVariant(b != 0);
        return true;
    }
    case 0x02:
    case 0x0C:
    case 0x0F: {
        qsizetype len = 0;
        if (marker == 0x02) {
            quint16 l = 0;
            if (!m_c.u16(l, "a string length"))
                return false;
            len = l;
        } else {
            quint32 l = 0;
            if (!m_c.u32(l, "a long string length"))
                return false;
            len = l;
        }
        QString s;
        if (!readText(len, at, s, marker == 0x0F ? "XML document" : "string"))
            return false;
        // Strings and XML documents both end up as plain text.
        out = QVariant(std::move(s));
        return true;
    }
    case 0x03:
    case 0x08:
    case 0x10: {
        if (marker == 0x10) {
            quint16 len = 0;
            QString className; // the tree has no place for it
            if (!m_c.u16(len, "a class name length") || !readText(len, at, className, "class name", true))
                return false;
        } else if (marker == 0x08) {
            quint32 hint = 0;
            if (!m_c.u32(hint, "an ECMA array count"))
                return false;
        }
        if (!enter(at))
            return false;
        const qsizetype idx = registerRef();
        if (!readMembers(out))
            return false;
        --m_c.depth;
        // Stored only once complete, since a QVariant holds its content by value: a copy taken
        // earlier would lack the members.
        m_refs[idx] = out;
        m_complete[idx] = true;
        return true;
    }
    case 0x05:
    case 0x06:
    case 0x0D:
        out = QVariant();
        return true;
    case 0x07: {
        quint16 idx = 0;
        if (!m_c.u16(idx, "a reference index"))
            return false;
        // With two objects seen so far, 0 and 1 are valid and 2 is refused.
        if (idx >= m_refs.size())
            return m_c.fail(
                at,
                QStringLiteral("reference %1 out of range (%2 objects so far)").arg(idx).arg(m_refs.size()));
        // A tree of values cannot contain itself, so a reference to an enclosing object or array
        // has no representation here and fails the whole decode.
        if (!m_complete[idx])
            return m_c.fail(at,
                            QStringLiteral("reference %1 points to a value still being read (cycles are not "
                                           "supported)")
                                .arg(idx));
        out = m_refs.at(idx);
        return true;
    }
    case 0x09:
        return m_c.fail(at, QStringLiteral("object end marker outside an object"));
    case 0x0A: {
        quint32 n = 0;
        if (!m_c.u32(n, "a strict array count"))
            return false;
        // Each element needs at least one byte, so this rejects impossible counts and keeps
        // reserve() within the size of the input.
        if (n > quint64(m_c.left()))
            return m_c.fail(
                at, QStringLiteral("strict array count %1 exceeds the %2 bytes left").arg(n).arg(m_c.left()));
        if (!enter(at))
            return false;
        const qsizetype idx = registerRef();
        QVariantList list;
        list.reserve(n);
        for (quint32 i = 0; i < n; ++i) {
            QVariant v;
            if (!readValue(v))
                return false;
            list.append(std::move(v));
        }
        --m_c.depth;
        out = QVariant(std::move(list));
        // Copied from out because list has already been moved from.
        m_refs[idx] = out;
        m_complete[idx] = true;
        return true;
    }
    case 0x0B: {
        double ms = 0;
        quint16 tz = 0;
        if (!m_c.f64(ms, "an AMF0 date") || !m_c.u16(tz, "a date's time zone"))
            return false;
        // The time zone is read only to move the cursor past it; the date comes from the
        // milliseconds alone.
        out = QVariant(Value::dateMs(ms).toDateTime());
        return true;
    }
    case 0x04:
        return m_c.fail(at, QStringLiteral("AMF0 marker 0x04 (movie clip) is reserved and not supported"));
    case 0x0E:
        return m_c.fail(at, QStringLiteral("AMF0 marker 0x0e (record set) is reserved and not supported"));
    case 0x11: {
        // AMF3 has no direct route to QVariant here, so this part goes through a Value. It takes
        // no entry in m_refs.
        Value v;
        if (!m_amf3.readValue(v))
            return false;
        out = v.toVariant();
        return true;
    }
    default:
        return m_c.fail(at, QStringLiteral("unknown AMF0 marker 0x%1").arg(marker, 2, 16, QLatin1Char('0')));
    }
}

} // namespace

// Uses the default limits. On each failure out becomes an invalid QVariant, so an earlier content
// never survives.
bool decodeAmf0ToVariant(QByteArrayView data, QVariant& out, DecodeError* error) {
    Amf0VariantDecoder d(data, {});
    QVariant v;
    if (!d.readValue(v)) {
        if (error)
            *error = d.cursor().error();
        out = QVariant();
        return false;
    }
    // A valid value followed by more data is an error: for the bytes 05 05 the first null is read,
    // and the error reports offset 1 with 1 byte left over.
    if (!d.cursor().atEnd()) {
        if (error)
            *error = {d.cursor().offset(),
                      QStringLiteral("%1 bytes after the value").arg(data.size() - d.cursor().offset())};
        out = QVariant();
        return false;
    }
    out = std::move(v);
    return true;
}

} // namespace brivo::amf
