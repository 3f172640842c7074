// The tagged JSON form. Plain JSON where it fits (null, booleans, strings, arrays, anonymous
// objects); a member name starting with "$" is a tag, and a real name starting with "$" is
// written with one more "$". Complex values (everything with Value::identity()) are numbered
// in document order as they first appear; a later occurrence is {"$ref": n}, and so is a member
// that refers back to a value around it (n is then still open).

#include "AmfJson.h"

#include "Amf0.h"
#include "Amf3.h"
#include "AmfDetail.h"
#include "JsonText.h"

#include <QHash>

#include <cmath>
#include <vector>

namespace brivo::amf {

using detail::JsonNode;
using detail::ValueAccess;

namespace {

// ---------------------------------------------------------------------------------------------
// Value -> JSON

class JsonWriter {
public:
    explicit JsonWriter(bool pretty)
        : m_pretty(pretty) {}

    QByteArray& out() { return m_out; }

    // Entry point for every nested value. An object holding the same date twice is number 0, the
    // date is 1, and its second occurrence is written as {"$ref":1}.
    void value(const Value& v) {
        if (const void* id = v.identity()) {
            const auto it = m_refs.constFind(id);
            if (it != m_refs.constEnd()) {
                ref(it.value());
                return;
            }
            // The number is given out before the body is written, so an outer value has a lower
            // number than those first met inside it.
            m_refs.insert(id, m_next++);
            m_around.push_back(m_next - 1);
            body(v);
            m_around.pop_back();
            return;
        }
        body(v);
    }

private:
    void ref(int n) {
        open('{');
        key("$ref");
        m_out.append(QByteArray::number(n));
        close('}');
    }

    // Writes the value without numbering it. Nested values must go through value(), or m_refs and
    // m_around would miss them.
    void body(const Value& v) {
        using T = Value::Type;
        // Strings and numbers are made without a body, so b may be used only in the cases whose
        // types have one.
        const Value::Body* b = ValueAccess::body(v);
        switch (v.type()) {
        case T::Undefined:
            tag("$undefined", "true");
            return;
        case T::Unsupported:
            tag("$unsupported", "true");
            return;
        case T::Null:
            m_out.append("null");
            return;
        case T::BackReference: {
            // Levels count outwards from the innermost value being written: with m_around holding
            // 0 and 3, level 1 gives number 3 and level 2 gives 0.
            const int levels = v.backReferenceLevels();
            if (size_t(levels) > m_around.size()) // refers to nothing: what the encoders write
                m_out.append("null");
            else
                ref(m_around[m_around.size() - size_t(levels)]);
            return;
        }
        case T::Boolean:
            m_out.append(v.toBool() ? "true" : "false");
            return;
        case T::Integer:
            m_out.append(QByteArray::number(v.toInteger()));
            return;
        case T::Number:
            number(ValueAccess::number(v));
            return;
        case T::String:
            detail::appendJsonString(m_out, ValueAccess::string(v));
            return;
        case T::Date:
            open('{');
            key("$date");
            // Inside the tag a non-finite time is the bare text, as in {"$date":"NaN","tz":0}.
            number(ValueAccess::number(v), true);
            key("tz");
            m_out.append(QByteArray::number(ValueAccess::timeZone(v)));
            close('}');
            return;
        case T::XmlDocument:
        case T::Xml:
            open('{');
            key(v.type() == T::Xml ? "$e4x" : "$xml");
            detail::appendJsonString(m_out, ValueAccess::string(v));
            close('}');
            return;
        case T::ByteArray:
            open('{');
            key("$bytes");
            // Base64 text has no characters that JSON must escape, so it is quoted directly.
            m_out.append('"').append(b->bytes.toBase64()).append('"');
            close('}');
            return;
        case T::Object:
            object(v, b);
            return;
        case T::EcmaArray:
            open('{');
            key("$ecma");
            members(b->members);
            close('}');
            return;
        case T::Array:
            // A plain JSON array has no place for named members, so an array that has some becomes
            // {"$array":[...],"$members":{...}}.
            if (b->members.isEmpty()) {
                list(b->list);
                return;
            }
            open('{');
            key("$array");
            list(b->list);
            key("$members");
            members(b->members);
            close('}');
            return;
        case T::VectorInt:
        case T::VectorUInt:
        case T::VectorDouble:
        case T::VectorObject:
            vector(v, b);
            return;
        // Keys can be values of any type while JSON names are strings, so each entry becomes a
        // [key, value] pair.
        case T::Dictionary:
            open('{');
            key("$dictionary");
            open('[');
            for (const auto& e : b->entries) {
                item();
                open('[');
                item();
                value(e.first);
                item();
                value(e.second);
                close(']');
            }
            close(']');
            // This name needs no "$": the entries are inside the array, so no real member name can
            // stand beside it.
            key("weak");
            m_out.append(b->weakKeys ? "true" : "false");
            close('}');
            return;
        }
    }

    // An anonymous dynamic object without sealed members gets no tags and stays plain JSON. A
    // class P that is not dynamic, with one sealed member x, becomes
    // {"$class":"P","$sealed":1,"$dynamic":false,"x":1}.
    void object(const Value& v, const Value::Body* b) {
        open('{');
        if (!b->className.isEmpty()) {
            key("$class");
            detail::appendJsonString(m_out, b->className);
        }
        if (b->externalizable) {
            key("$externalizable");
            // The inner value stands in for the members, and passing it through value() gives it
            // its own number.
            value(v.externalInner());
            close('}');
            return;
        }
        // Sealed members come first in the list, so their count is enough to tell them from the
        // dynamic ones.
        if (v.sealedCount() > 0) {
            key("$sealed");
            m_out.append(QByteArray::number(v.sealedCount()));
        }
        if (!b->dynamic) {
            key("$dynamic");
            m_out.append("false");
        }
        memberList(b->members);
        close('}');
    }

    void vector(const Value& v, const Value::Body* b) {
        using T = Value::Type;
        open('{');
        key("$vector");
        m_out.append(v.type() == T::VectorInt      ? "\"int\""
                     : v.type() == T::VectorUInt   ? "\"uint\""
                     : v.type() == T::VectorDouble ? "\"number\""
                                                   : "\"object\"");
        if (v.type() == T::VectorObject) {
            key("type");
            detail::appendJsonString(m_out, b->className);
        }
        key("fixed");
        m_out.append(b->fixed ? "true" : "false");
        key("items");
        open('[');
        // The four loops run without testing the type; they rely on only the store that matches it
        // being filled.
        for (qint32 i : b->ints) {
            item();
            m_out.append(QByteArray::number(i));
        }
        for (quint32 i : b->uints) {
            item();
            m_out.append(QByteArray::number(i));
        }
        for (double d : b->doubles) {
            item();
            number(d);
        }
        for (const Value& x : b->list) {
            item();
            value(x);
        }
        close(']');
        close('}');
    }

    // JSON has no NaN or infinities. Outside a tag they become an object such as
    // {"$number":"-Infinity"}, which keeps them apart from a string with the same text.
    void number(double d, bool inTag = false) {
        if (std::isfinite(d)) {
            detail::appendJsonDouble(m_out, d);
            return;
        }
        const char* text = std::isnan(d) ? "\"NaN\"" : d > 0 ? "\"Infinity\"" : "\"-Infinity\"";
        if (inTag) { // already inside a tag: the text alone says it
            m_out.append(text);
            return;
        }
        tag("$number", text);
    }

public:
    // rawValue is appended as it stands, so it must already be valid JSON, with its own quotes if
    // it is a string.
    void tag(const char* name, const char* rawValue) {
        open('{');
        key(name);
        m_out.append(rawValue);
        close('}');
    }

    void members(const MemberList& ms) {
        open('{');
        memberList(ms);
        close('}');
    }
    // Writes into an object the caller has opened, so members can follow tags such as "$class".
    void memberList(const MemberList& ms) {
        for (const auto& m : ms) {
            // A member really named "$ref" is written as "$$ref", so it cannot be taken for a tag.
            if (m.first.startsWith(QLatin1Char('$')))
                key(QLatin1Char('$') + m.first);
            else
                key(m.first);
            value(m.second);
        }
    }
    void list(const ValueList& l) {
        open('[');
        for (const Value& x : l) {
            item();
            value(x);
        }
        close(']');
    }

    // Adds no comma or line break itself: inside an array the caller calls item() first, and after
    // key() the separator is already written. Each open() needs one close().
    void open(char c) {
        m_out.append(c);
        m_first.push_back(true);
    }
    void close(char c) {
        const bool empty = m_first.back();
        // Popped before the line break, so the bracket is indented like the line that opened the
        // container. An empty container closes at once, as {} or [].
        m_first.pop_back();
        if (!empty)
            newline();
        m_out.append(c);
    }
    // Must come before each array element; key() calls it for object members. The first call in a
    // container leaves out the comma.
    void item() {
        if (!m_first.back())
            m_out.append(',');
        m_first.back() = false;
        newline();
    }
    void key(const char* k) { key(QString::fromLatin1(k)); }
    void key(const QString& k) {
        item();
        detail::appendJsonString(m_out, k);
        m_out.append(m_pretty ? ": " : ":");
    }

private:
    void newline() {
        if (!m_pretty)
            return;
        m_out.append('\n');
        // Two spaces per open container, counted from m_first, so the depth needs no counter of
        // its own.
        m_out.append(QByteArray(2 * qsizetype(m_first.size()), ' '));
    }

    QByteArray m_out;
    bool m_pretty;
    std::vector<bool> m_first; ///< per open container: nothing written into it yet
    QHash<const void*, int> m_refs;
    int m_next = 0;
    std::vector<int> m_around; ///< numbers of the values being written, outermost first
};

} // namespace

QByteArray toJson(const Value& v, bool pretty) {
    JsonWriter w(pretty);
    w.value(v);
    if (pretty)
        w.out().append('\n');
    return w.out();
}

// Reads all values first and writes afterwards, so json stays untouched when any of them fails to
// decode.
bool amfToJson(QByteArrayView amf, Encoding encoding, QByteArray& json, DecodeError* error, bool pretty) {
    // The values stay here until the text is finished. The writer knows shared values by identity,
    // which needs their bodies to stay alive.
    QList<QPair<Value, bool>> values; // value, behind a top-level AVM+ switch
    auto readAll = [&](auto& reader) {
        do {
            // Looked at before read(), which moves past the marker. The position test comes first
            // so that at() is not called beyond the end.
            const bool switched = encoding == Encoding::Amf0 && reader.position() < amf.size() &&
                                  quint8(amf.at(reader.position())) == 0x11;
            Value v;
            if (!reader.read(v)) {
                if (error)
                    *error = reader.error();
                return false;
            }
            values.append({std::move(v), switched});
        } while (!reader.atEnd());
        return true;
    };
    bool ok;
    if (encoding == Encoding::Amf0) {
        Amf0Reader r(amf);
        ok = readAll(r);
    } else {
        Amf3Reader r(amf);
        ok = readAll(r);
    }
    if (!ok)
        return false;
    // One writer serves all the values, so the numbers run on and a later value can refer to
    // something in an earlier one.
    JsonWriter w(pretty);
    auto one = [&](const QPair<Value, bool>& p) {
        if (!p.second) {
            w.value(p.first);
            return;
        }
        w.open('{');
        w.key("$amf3");
        w.value(p.first);
        w.close('}');
    };
    // A single value stands alone; several become {"$sequence":[...]}, so the result is one JSON
    // text either way.
    if (values.size() == 1) {
        one(values.first());
    } else {
        w.open('{');
        w.key("$sequence");
        w.open('[');
        for (const auto& p : values) {
            // one() writes no separator, so the comma and line break between values come from
            // here.
            w.item();
            one(p);
        }
        w.close(']');
        w.close('}');
    }
    if (pretty)
        w.out().append('\n');
    json = w.out();
    return true;
}

} // namespace brivo::amf
