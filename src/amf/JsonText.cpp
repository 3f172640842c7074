// JSON text:
//   value  = ws (object | array | string | number | true | false | null) ws
//   object = "{" [string ":" value ("," string ":" value)*] "}"
//   array  = "[" [value ("," value)*] "]"
//   number = ["-"] int [frac] [exp]     ; without frac and exp it is an integer
// Strings are UTF-8 with the usual escapes, \uXXXX pairs for characters beyond the BMP.

#include "JsonText.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace brivo::amf::detail {

namespace {

// Reads JSON text into a tree of JsonNode and writes strings and doubles back as JSON literals.
// The parser is a recursive descent over one cursor, m_p: value() looks at the first character and
// hands over to the method for that kind, and object() and array() call value() again for their
// contents. Each method leaves the cursor just behind what it read. On failure, fail() stores the
// position and reason, and false travels up through the callers, so the output tree may be left
// partly filled. The append functions stand alone and share no state with the parser.
class JsonParser {
public:
    // The text is not copied and the error is kept by reference, so both must outlive the parser.
    JsonParser(QByteArrayView text, DecodeError& error, int maxDepth)
        : m_p(text.data())
        , m_begin(text.data())
        , m_end(text.data() + text.size())
        , m_error(error)
        , m_maxDepth(maxDepth) {}

    bool document(JsonNode& out) {
        if (!value(out, 0))
            return false;
        // Only whitespace may follow the root value: for "1 2" the cursor stops at offset 2 and
        // parsing fails there.
        skipWs();
        if (m_p != m_end)
            return fail("unexpected text after the JSON value");
        return true;
    }

private:
    // Returns false so that callers can report and leave in one statement. The offset is taken
    // from the cursor in bytes, so a method that wants to point at the start of a bad token must
    // move m_p back before calling this.
    bool fail(const QString& reason) {
        m_error.offset = m_p - m_begin;
        m_error.reason = reason;
        return false;
    }
    void skipWs() {
        while (m_p != m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r'))
            ++m_p;
    }
    // The length is checked first so that memcmp stays inside the text. What follows the word is
    // left to the caller: "nullx" matches here and fails in document() at offset 4.
    bool literal(const char* word) {
        const qsizetype n = qsizetype(std::strlen(word));
        if (m_end - m_p < n || std::memcmp(m_p, word, n) != 0)
            return fail(QStringLiteral("invalid JSON literal"));
        m_p += n;
        return true;
    }

    bool value(JsonNode& out, int depth) {
        skipWs();
        out.offset = m_p - m_begin;
        if (m_p == m_end)
            return fail(QStringLiteral("truncated JSON: a value is missing"));
        switch (*m_p) {
        case '{':
            return object(out, depth);
        case '[':
            return array(out, depth);
        case '"':
            out.kind = JsonNode::Kind::String;
            return string(out.string);
        case 't':
            out.kind = JsonNode::Kind::Bool;
            out.boolean = true;
            return literal("true");
        // Sets only the kind and relies on the node's default of false, so value() must be given a
        // freshly constructed node.
        case 'f':
            out.kind = JsonNode::Kind::Bool;
            return literal("false");
        case 'n':
            out.kind = JsonNode::Kind::Null;
            return literal("null");
        // Any other character ends up here, so number() also reports text that starts no JSON
        // value at all.
        default:
            return number(out);
        }
    }

    // Bounds the recursion and with it the stack use. Depth starts at 0 and grows per container:
    // with a limit of 2, [[1]] passes, while the third bracket of [[[1]]] arrives with depth 2 and
    // is refused. Scalars are not checked.
    bool enter(int depth) {
        if (depth >= m_maxDepth)
            return fail(QStringLiteral("JSON nesting deeper than %1 levels").arg(m_maxDepth));
        return true;
    }

    bool object(JsonNode& out, int depth) {
        if (!enter(depth))
            return false;
        out.kind = JsonNode::Kind::Object;
        ++m_p;
        skipWs();
        if (m_p != m_end && *m_p == '}') {
            ++m_p;
            return true;
        }
        for (;;) {
            skipWs();
            if (m_p == m_end || *m_p != '"')
                return fail(QStringLiteral("expected a member name"));
            QString name;
            if (!string(name))
                return false;
            skipWs();
            if (m_p == m_end || *m_p != ':')
                return fail(QStringLiteral("expected ':' after a member name"));
            ++m_p;
            JsonNode v;
            if (!value(v, depth + 1))
                return false;
            // Repeated names are all kept in text order; JsonNode::member() then finds the first
            // of them.
            out.members.append({std::move(name), std::move(v)});
            skipWs();
            if (m_p != m_end && *m_p == ',') {
                ++m_p;
                continue;
            }
            if (m_p != m_end && *m_p == '}') {
                ++m_p;
                return true;
            }
            return fail(QStringLiteral("expected ',' or '}' in an object"));
        }
    }

    bool array(JsonNode& out, int depth) {
        if (!enter(depth))
            return false;
        out.kind = JsonNode::Kind::Array;
        ++m_p;
        skipWs();
        if (m_p != m_end && *m_p == ']') {
            ++m_p;
            return true;
        }
        // The empty array was dealt with above, so a value is required on each pass. That rejects
        // a trailing comma: in "[1,]" value() meets the bracket at offset 3 and reports an invalid
        // value.
        for (;;) {
            JsonNode v;
            if (!value(v, depth + 1))
                return false;
            out.items.append(std::move(v));
            skipWs();
            if (m_p != m_end && *m_p == ',') {
                ++m_p;
                continue;
            }
            if (m_p != m_end && *m_p == ']') {
                ++m_p;
                return true;
            }
            return fail(QStringLiteral("expected ',' or ']' in an array"));
        }
    }

    // Builds one UTF-16 unit from four hex digits: "00e9" gives 0, 0, 14 and 9, hence 0xE9. The
    // cursor moves only after all four are valid, so an error points at the first digit.
    bool hex4(char16_t& u) {
        if (m_end - m_p < 4)
            return fail(QStringLiteral("truncated \\u escape"));
        u = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = m_p[i];
            int d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                return fail(QStringLiteral("invalid \\u escape"));
            u = char16_t((u << 4) | d);
        }
        m_p += 4;
        return true;
    }

    // Appends to out, which callers pass in empty. Plain bytes are gathered from run up to the
    // next escape or closing quote and decoded in one go. Quote and backslash bytes do not occur
    // inside a multi-byte UTF-8 sequence, so a run cannot be cut in the middle of a character.
    bool string(QString& out) {
        ++m_p; // opening quote
        const char* run = m_p;
        auto flush = [&] {
            if (m_p > run)
                out += QString::fromUtf8(run, m_p - run);
        };
        while (m_p != m_end) {
            const char c = *m_p;
            if (c == '"') {
                flush();
                ++m_p;
                return true;
            }
            // Without the cast, bytes of 0x80 and above would be negative where char is signed,
            // and non-ASCII text would be refused as control characters.
            if (uchar(c) < 0x20)
                return fail(QStringLiteral("control character in a JSON string"));
            if (c != '\\') {
                ++m_p;
                continue;
            }
            flush();
            ++m_p;
            if (m_p == m_end)
                break;
            const char e = *m_p++;
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out += QLatin1Char(e);
                break;
            case 'b':
                out += QLatin1Char('\b');
                break;
            case 'f':
                out += QLatin1Char('\f');
                break;
            case 'n':
                out += QLatin1Char('\n');
                break;
            case 'r':
                out += QLatin1Char('\r');
                break;
            case 't':
                out += QLatin1Char('\t');
                break;
            case 'u': {
                char16_t u;
                if (!hex4(u))
                    return false;
                out += QChar(u); // pairs simply follow each other in UTF-16
                break;
            }
            default:
                // The escape letter was already consumed; stepping back makes the error offset
                // point at it.
                --m_p;
                return fail(QStringLiteral("invalid escape in a JSON string"));
            }
            run = m_p;
        }
        return fail(QStringLiteral("truncated JSON string"));
    }

    bool number(JsonNode& out) {
        const char* start = m_p;
        if (m_p != m_end && *m_p == '-')
            ++m_p;
        const char* digits = m_p;
        while (m_p != m_end && *m_p >= '0' && *m_p <= '9')
            ++m_p;
        if (m_p == digits) {
            m_p = start;
            return fail(QStringLiteral("invalid JSON value"));
        }
        // Counted from behind the minus sign, so "0" and "-0" pass while "01" and "-01" fail.
        if (*digits == '0' && m_p - digits > 1) {
            m_p = start;
            return fail(QStringLiteral("leading zero in a JSON number"));
        }
        bool isDouble = false;
        if (m_p != m_end && *m_p == '.') {
            isDouble = true;
            ++m_p;
            const char* frac = m_p;
            while (m_p != m_end && *m_p >= '0' && *m_p <= '9')
                ++m_p;
            if (m_p == frac)
                return fail(QStringLiteral("digits expected after '.'"));
        }
        if (m_p != m_end && (*m_p == 'e' || *m_p == 'E')) {
            isDouble = true;
            ++m_p;
            if (m_p != m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            const char* exp = m_p;
            while (m_p != m_end && *m_p >= '0' && *m_p <= '9')
                ++m_p;
            if (m_p == exp)
                return fail(QStringLiteral("digits expected in an exponent"));
        }
        if (!isDouble) {
            // Fails for values that do not fit qint64 and lets them fall through to the double
            // below: 9223372036854775807 stays an integer, 9223372036854775808 becomes a double.
            const auto r = std::from_chars(start, m_p, out.integer);
            if (r.ec == std::errc() && r.ptr == m_p) {
                out.kind = JsonNode::Kind::Integer;
                return true;
            }
        }
        // Also integers beyond 64 bits.
        const auto r = std::from_chars(start, m_p, out.number);
        if (r.ptr != m_p || (r.ec != std::errc() && r.ec != std::errc::result_out_of_range)) {
            m_p = start;
            return fail(QStringLiteral("invalid JSON number"));
        }
        if (r.ec == std::errc::result_out_of_range) // from_chars leaves the value as it was
            out.number = *start == '-' ? -HUGE_VAL : HUGE_VAL;
        out.kind = JsonNode::Kind::Double;
        return true;
    }

    const char* m_p;
    const char* m_begin;
    const char* m_end;
    DecodeError& m_error;
    int m_maxDepth;
};

} // namespace

bool parseJson(QByteArrayView text, JsonNode& out, DecodeError& error, int maxDepth) {
    JsonParser p(text, error, maxDepth);
    return p.document(out);
}

void appendJsonString(QByteArray& out, QStringView s) {
    static const char hex[] = "0123456789abcdef";
    out.append('"');
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s.at(i).unicode();
        if (c < 0x80) {
            switch (c) {
            case '"':
                out.append("\\\"", 2);
                break;
            case '\\':
                out.append("\\\\", 2);
                break;
            case '\n':
                out.append("\\n", 2);
                break;
            case '\r':
                out.append("\\r", 2);
                break;
            case '\t':
                out.append("\\t", 2);
                break;
            default:
                if (c < 0x20) {
                    const char e[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
                    out.append(e, 6);
                } else {
                    out.append(char(c));
                }
            }
            continue;
        }
        // Both halves must be encoded together, since UTF-8 has a form only for the whole
        // character. The extra step of i keeps the low half from being handled again.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s.at(i + 1).unicode())) {
            out.append(s.mid(i, 2).toUtf8());
            ++i;
            continue;
        }
        if (QChar::isSurrogate(c)) { // a lone half has no UTF-8 form
            const char e[6] = {'\\', 'u', hex[c >> 12], hex[(c >> 8) & 15], hex[(c >> 4) & 15], hex[c & 15]};
            out.append(e, 6);
            continue;
        }
        out.append(s.mid(i, 1).toUtf8());
    }
    out.append('"');
}

void appendJsonDouble(QByteArray& out, double d) {
    char buf[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // whatever the locale; the buffer is ample for that form.
    const auto r = std::to_chars(buf, buf + sizeof buf, d);
    const qsizetype n = r.ptr - buf;
    out.append(buf, n);
    // Text of digits alone would be parsed as an integer, so ".0" is added: -0.0 is written as
    // "-0" and becomes "-0.0", which also saves its sign. 100000 comes out as "1e+05" and needs
    // nothing.
    bool plain = true;
    for (qsizetype i = 0; i < n; ++i) {
        if (buf[i] == '.' || buf[i] == 'e' || buf[i] == 'E')
            plain = false;
    }
    if (plain)
        out.append(".0", 2);
}

} // namespace brivo::amf::detail
