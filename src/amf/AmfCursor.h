#pragma once

// Private to the library: bounds-checked big-endian reading and appending shared by both codecs.

#include "AmfValue.h"

#include <QByteArray>
#include <QString>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <cstring>

namespace brivo::amf::detail {

/// A read position over one buffer. Every read checks the bytes left once; the first failure
/// is kept (offset and reason) and later ones are ignored.
class Cursor {
public:
    Cursor(const char* data, qsizetype size)
        : m_begin(reinterpret_cast<const uchar*>(data))
        , m_p(m_begin)
        , m_end(m_begin + size) {}

    qsizetype left() const { return m_end - m_p; }
    qsizetype offset() const { return m_p - m_begin; }
    bool atEnd() const { return m_p == m_end; }
    const uchar* pos() const { return m_p; }
    const DecodeError& error() const { return m_error; }
    bool failed() const { return m_error.isError(); }

    /// Records the failure at byte offset `at`; always returns false.
    bool fail(qsizetype at, const QString& reason) {
        if (!m_error.isError()) {
            m_error.offset = at;
            m_error.reason = reason;
        }
        return false;
    }
    bool truncated(qsizetype at, const char* what) {
        return fail(at, QStringLiteral("truncated: %1 needs more bytes than the %2 left")
                            .arg(QLatin1String(what))
                            .arg(m_end - m_begin - at));
    }

    bool u8(quint8& v, const char* what) {
        if (m_p == m_end)
            return truncated(offset(), what);
        v = *m_p++;
        return true;
    }
    bool u16(quint16& v, const char* what) {
        if (m_end - m_p < 2)
            return truncated(offset(), what);
        v = quint16((m_p[0] << 8) | m_p[1]);
        m_p += 2;
        return true;
    }
    bool u32(quint32& v, const char* what) {
        if (m_end - m_p < 4)
            return truncated(offset(), what);
        v = (quint32(m_p[0]) << 24) | (quint32(m_p[1]) << 16) | (quint32(m_p[2]) << 8) | quint32(m_p[3]);
        m_p += 4;
        return true;
    }
    bool f64(double& v, const char* what) {
        if (m_end - m_p < 8)
            return truncated(offset(), what);
        v = loadDouble(m_p);
        m_p += 8;
        return true;
    }
    /// Takes n bytes (n already checked by the caller against left()).
    const char* take(qsizetype n) {
        const char* r = reinterpret_cast<const char*>(m_p);
        m_p += n;
        return r;
    }

    static double loadDouble(const uchar* p) {
        quint64 bits = 0;
        for (int i = 0; i < 8; ++i)
            bits = (bits << 8) | p[i];
        double d = 0;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    static quint32 load32(const uchar* p) {
        return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
    }

    int depth = 0;

private:
    const uchar* m_begin;
    const uchar* m_p;
    const uchar* m_end;
    DecodeError m_error;
};

/// Appends big-endian fields to a buffer through a raw pointer: the buffer grows geometrically
/// and is cut to the written size by finish(), so each field costs one capacity check.
class ByteWriter {
public:
    explicit ByteWriter(QByteArray& buf)
        : m_buf(buf) {}

    /// Continues after the buffer's current contents.
    void begin() {
        m_size = m_buf.size();
        m_cap = m_size;
        m_data = m_size ? m_buf.data() : nullptr;
    }
    /// Cuts the buffer to what was written (its capacity stays for the next value).
    void finish() { m_buf.resize(m_size); }

    /// Room for n more bytes; returns where they go.
    char* reserve(qsizetype n) {
        if (m_cap - m_size < n)
            grow(n);
        return m_data + m_size;
    }
    void advance(qsizetype n) { m_size += n; }
    qsizetype size() const { return m_size; }
    char* at(qsizetype pos) { return m_data + pos; }

    void u8(quint8 v) {
        *reserve(1) = char(v);
        ++m_size;
    }
    void u16(quint16 v) {
        char* p = reserve(2);
        p[0] = char(v >> 8);
        p[1] = char(v);
        m_size += 2;
    }
    void u32(quint32 v) {
        store32(reserve(4), v);
        m_size += 4;
    }
    void f64(double d) {
        char* p = reserve(8);
        quint64 bits;
        std::memcpy(&bits, &d, sizeof bits);
        for (int i = 7; i >= 0; --i) {
            p[i] = char(bits);
            bits >>= 8;
        }
        m_size += 8;
    }
    void bytes(const char* p, qsizetype n) {
        if (n <= 0)
            return;
        std::memcpy(reserve(n), p, size_t(n));
        m_size += n;
    }
    static void store32(char* p, quint32 v) {
        p[0] = char(v >> 24);
        p[1] = char(v >> 16);
        p[2] = char(v >> 8);
        p[3] = char(v);
    }

private:
    void grow(qsizetype n) {
        const qsizetype want = qMax(m_size + n, 2 * m_cap + 256);
        m_buf.resize(want);
        m_data = m_buf.data();
        m_cap = want;
    }

    QByteArray& m_buf;
    char* m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_cap = 0;
};

/// UTF-16 to UTF-8 into out, which has room for 3 bytes per code unit; returns the bytes
/// written. A lone surrogate becomes U+FFFD.
inline qsizetype encodeUtf8(QStringView s, char* out) {
    const char16_t* p = s.utf16();
    const qsizetype n = s.size();
    uchar* o = reinterpret_cast<uchar*>(out);
    qsizetype i = 0;
    while (i < n) {
#ifdef __SSE2__
        // Runs of ASCII (most texts, all member names) narrow 16 code units at a time.
        while (n - i >= 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 8));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(_mm_or_si128(a, b), _mm_set1_epi16(-0x80)),
                                                  _mm_setzero_si128())) != 0xFFFF)
                break;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_packus_epi16(a, b));
            o += 16;
            i += 16;
        }
        if (n - i >= 8) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(a, _mm_set1_epi16(-0x80)),
                                                  _mm_setzero_si128())) == 0xFFFF) {
                _mm_storel_epi64(reinterpret_cast<__m128i*>(o), _mm_packus_epi16(a, a));
                o += 8;
                i += 8;
                continue;
            }
        }
        if (i == n)
            break;
#endif
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        // The short texts of records (and the ends of longer ones): four code units at a time.
        if (n - i >= 4) {
            quint64 four;
            std::memcpy(&four, p + i, sizeof four);
            if (!(four & 0xFF80FF80FF80FF80ull)) {
                const quint32 narrow = quint32(four & 0xFF) | quint32((four >> 8) & 0xFF00) |
                                       quint32((four >> 16) & 0xFF0000) | quint32((four >> 24) & 0xFF000000);
                std::memcpy(o, &narrow, sizeof narrow);
                o += 4;
                i += 4;
                continue;
            }
        }
#endif
        char16_t c = p[i];
        if (c < 0x80) {
            *o++ = uchar(c);
            ++i;
            continue;
        }
        if (c < 0x800) {
            *o++ = uchar(0xC0 | (c >> 6));
            *o++ = uchar(0x80 | (c & 0x3F));
            ++i;
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
            const char32_t u = QChar::surrogateToUcs4(c, p[i + 1]);
            *o++ = uchar(0xF0 | (u >> 18));
            *o++ = uchar(0x80 | ((u >> 12) & 0x3F));
            *o++ = uchar(0x80 | ((u >> 6) & 0x3F));
            *o++ = uchar(0x80 | (u & 0x3F));
            i += 2;
            continue;
        }
        if (QChar::isSurrogate(c))
            c = 0xFFFD;
        *o++ = uchar(0xE0 | (c >> 12));
        *o++ = uchar(0x80 | ((c >> 6) & 0x3F));
        *o++ = uchar(0x80 | (c & 0x3F));
        ++i;
    }
    return reinterpret_cast<char*>(o) - out;
}

} // namespace brivo::amf::detail
