// Reading the tagged JSON form back into values (the form is described in AmfJson.cpp).

#include "AmfJson.h"

#include "Amf0.h"
#include "Amf3.h"
#include "AmfDetail.h"
#include "AmfRefTable.h"
#include "JsonText.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <vector>

namespace brivo::amf {

using detail::JsonNode;
using detail::ValueAccess;
using K = JsonNode::Kind;

namespace {

// Nesting limit for values, counted from 0 at the root: containers at depths 0 to 511 are read,
// and one at 512 is refused.
constexpr int kMaxDepth = 512;

// Builds values from a parsed JSON tree. One reader has to serve a whole document, because a $ref
// is a number into m_table, which fills in the order values are read. After a failure the reader
// is done: error() has the reason and containers may be left open in the table.
class JsonReader {
public:
    const DecodeError& error() const { return m_error; }

    // Scalars are converted here, while tagged and plain objects go through object(). The depth is
    // the number of containers around n. On failure out may already hold a half-filled container,
    // so callers read into a local first.
    bool value(const JsonNode& n, Value& out, int depth = 0) {
        switch (n.kind) {
        case K::Null:
            out = Value::null();
            return true;
        case K::Bool:
            out = Value::boolean(n.boolean);
            return true;
        case K::Integer:
            // Integers in the signed 29-bit range of AMF3 stay integers, and others become
            // doubles: 268435455 is kept as an integer, 268435456 turns into a number.
            out = n.integer >= -(1 << 28) && n.integer < (1 << 28) ? Value::integer(qint32(n.integer))
                                                                   : Value::number(double(n.integer));
            return true;
        case K::Double:
            out = Value::number(n.number);
            return true;
        case K::String:
            out = Value::string(n.string);
            return true;
        case K::Array: {
            if (!enter(n, depth))
                return false;
            out = ValueAccess::make(Value::Type::Array);
            // Opened before the items are read, so that an outer array comes ahead of its nested
            // ones: in [[1], [2]] the outer array is 0 and the inner ones are 1 and 2.
            const qsizetype s = m_table.open(out);
            if (!list(n, ValueAccess::body(out)->list, depth))
                return false;
            m_table.close(s);
            return true;
        }
        case K::Object:
            return object(n, out, depth);
        }
        return false;
    }

private:
    // Only the first failure is kept, so the offset of the innermost cause survives while the
    // callers unwind. The result is false in each case, which lets callers return it directly.
    bool fail(const JsonNode& n, const QString& reason) {
        if (!m_error.isError())
            m_error = {n.offset, reason};
        return false;
    }
    // Bounds the recursion through value(), so it must run before a container's children are read.
    // Scalars do not pass through here and may sit one level below the deepest container.
    bool enter(const JsonNode& n, int depth) {
        if (depth >= kMaxDepth)
            return fail(n, QStringLiteral("nesting deeper than %1 levels").arg(kMaxDepth));
        return true;
    }
    // Checks for surplus members only. That a required member is there is left to need() or
    // integer().
    bool onlyKeys(const JsonNode& n, std::initializer_list<const char*> allowed) {
        for (const auto& m : n.members) {
            bool ok = false;
            for (const char* a : allowed)
                ok = ok || m.first == QLatin1String(a);
            if (!ok)
                return fail(n, QStringLiteral("unexpected member \"%1\" in a tagged value").arg(m.first));
        }
        return true;
    }
    // A null n stands for a missing member, and the error then points at the parent, the nearest
    // text there is.
    bool need(const JsonNode* n, const JsonNode& parent, K kind, const char* what) {
        if (!n || n->kind != kind)
            return fail(n ? *n : parent, QStringLiteral("%1 expected").arg(QLatin1String(what)));
        return true;
    }
    // Takes a JSON number, one of the three special strings, or an object whose $number is such a
    // string. An ordinary number inside the tag, as in {"$number": 5}, is refused, since only a
    // string is looked for there.
    bool number(const JsonNode& n, double& d) {
        if (n.kind == K::Integer) {
            d = double(n.integer);
            return true;
        }
        if (n.kind == K::Double) {
            d = n.number;
            return true;
        }
        const JsonNode* special = n.kind == K::Object ? n.member(QStringLiteral("$number")) : nullptr;
        const QString text = n.kind == K::String                     ? n.string
                             : special && special->kind == K::String ? special->string
                                                                     : QString();
        if (text == QLatin1String("NaN"))
            d = std::numeric_limits<double>::quiet_NaN();
        else if (text == QLatin1String("Infinity"))
            d = HUGE_VAL;
        else if (text == QLatin1String("-Infinity"))
            d = -HUGE_VAL;
        else
            return fail(n, QStringLiteral("a number expected"));
        return true;
    }
    // Both bounds are inclusive, and a number the parser classed as Double is refused even if its
    // value is whole. Callers rely on the range when they narrow the result.
    bool integer(const JsonNode* n, const JsonNode& parent, qint64 lo, qint64 hi, qint64& out,
                 const char* what) {
        if (!n || n->kind != K::Integer || n->integer < lo || n->integer > hi)
            return fail(n ? *n : parent, QStringLiteral("%1 expected (an integer from %2 to %3)")
                                             .arg(QLatin1String(what))
                                             .arg(lo)
                                             .arg(hi));
        out = n->integer;
        return true;
    }
    // Items are one level deeper than the container n, whose own depth was checked by the caller.
    bool list(const JsonNode& n, ValueList& out, int depth) {
        out.reserve(n.items.size());
        for (const JsonNode& item : n.items) {
            Value v;
            if (!value(item, v, depth + 1))
                return false;
            out.append(std::move(v));
        }
        return true;
    }
    // A doubled dollar sign escapes a real name that starts with one: "$$ref" becomes the member
    // "$ref". Names with a single dollar sign are tags, which are passed over with skipTags
    // (plainObject has checked them by then) and are errors otherwise. Order and repeated names
    // are kept.
    bool members(const JsonNode& n, MemberList& out, int depth, bool skipTags) {
        for (const auto& m : n.members) {
            QString name = m.first;
            if (name.startsWith(QLatin1Char('$'))) {
                if (!name.startsWith(QLatin1String("$$"))) {
                    if (skipTags)
                        continue;
                    return fail(m.second, QStringLiteral("unknown tag \"%1\"").arg(name));
                }
                name.remove(0, 1);
            }
            Value v;
            if (!value(m.second, v, depth + 1))
                return false;
            out.append({std::move(name), std::move(v)});
        }
        return true;
    }

    bool object(const JsonNode& n, Value& out, int depth);
    bool plainObject(const JsonNode& n, Value& out, int depth);
    bool vector(const JsonNode& n, Value& out, int depth);
    bool dictionary(const JsonNode& n, Value& out, int depth);

    // Complex values in reading order, the target of $ref. Containers are opened and later closed
    // around their children; dates, XML and byte arrays have none and are added whole.
    detail::RefTable m_table;
    DecodeError m_error;
};

// Tags are tried in a fixed order and the first one present decides the type; onlyKeys then
// refuses a mix such as $ref with $date. An object without a deciding tag ends in plainObject.
bool JsonReader::object(const JsonNode& n, Value& out, int depth) {
    const JsonNode* t;
    if ((t = n.member(QStringLiteral("$ref")))) {
        qint64 idx;
        // While the table is empty the upper bound is -1, so no index passes.
        if (!onlyKeys(n, {"$ref"}) ||
            !integer(t, n, 0, m_table.size() - 1, idx, "a reference to an earlier value"))
            return false;
        const auto found = m_table.find(idx, out);
        // An index within range can still be refused, and the table then words the reason itself.
        if (found != detail::RefTable::Found::Value)
            return fail(n, detail::RefTable::refusal(found, idx, m_table.size()));
        return true;
    }
    if ((t = n.member(QStringLiteral("$undefined"))) || (t = n.member(QStringLiteral("$unsupported")))) {
        // Looked up again because t does not tell which of the two tags matched. The tag's
        // presence decides; its value is not read.
        const bool undef = n.member(QStringLiteral("$undefined"));
        if (!onlyKeys(n, {undef ? "$undefined" : "$unsupported"}))
            return false;
        out = undef ? Value::undefined() : Value::unsupported();
        return true;
    }
    if ((t = n.member(QStringLiteral("$number")))) {
        double d;
        // The whole object is passed, not the tag's value, because number() unwraps $number
        // itself.
        if (!onlyKeys(n, {"$number"}) || !number(n, d))
            return false;
        out = Value::number(d);
        return true;
    }
    if ((t = n.member(QStringLiteral("$date")))) {
        double ms;
        // Without "tz" the zone is 0. The bounds given to integer() are those of qint16, so the
        // cast below loses nothing.
        qint64 tz = 0;
        if (!onlyKeys(n, {"$date", "tz"}) || !number(*t, ms))
            return false;
        if (const JsonNode* z = n.member(QStringLiteral("tz"));
            z && !integer(z, n, -32768, 32767, tz, "a time zone"))
            return false;
        out = Value::dateMs(ms, qint16(tz));
        m_table.add(out);
        return true;
    }
    for (const char* name : {"$xml", "$e4x", "$bytes"}) {
        if (!(t = n.member(QLatin1String(name))))
            continue;
        if (!onlyKeys(n, {name}) || !need(t, n, K::String, "a string"))
            return false;
        // The letter after the dollar sign tells the three tags apart: b for bytes, x for an XML
        // document, e for E4X.
        if (name[1] == 'b') {
            // Decoding stops at the first invalid character; by default Qt would skip it and
            // return altered bytes.
            const auto r =
                QByteArray::fromBase64Encoding(t->string.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (!r)
                return fail(*t, QStringLiteral("invalid base64"));
            out = Value::byteArray(r.decoded);
        } else {
            out = name[1] == 'x' ? Value::xmlDocument(t->string) : Value::xml(t->string);
        }
        m_table.add(out);
        return true;
    }
    // Numeric vectors hold no values, so they add no nesting level (as in the codecs).
    const JsonNode* vec = n.member(QStringLiteral("$vector"));
    // Any kind string but "object" counts as numeric here, even an unknown one, which vector()
    // refuses.
    const bool numeric = vec && vec->kind == K::String && vec->string != QLatin1String("object");
    if (!numeric && !enter(n, depth))
        return false;
    if ((t = n.member(QStringLiteral("$ecma")))) {
        if (!onlyKeys(n, {"$ecma"}) || !need(t, n, K::Object, "an object of members"))
            return false;
        out = ValueAccess::make(Value::Type::EcmaArray);
        const qsizetype s = m_table.open(out);
        if (!members(*t, ValueAccess::body(out)->members, depth, false))
            return false;
        m_table.close(s);
        return true;
    }
    // An array with named members beside its items. $members is optional, but without $array it is
    // an unknown tag to plainObject.
    if ((t = n.member(QStringLiteral("$array")))) {
        const JsonNode* assoc = n.member(QStringLiteral("$members"));
        if (!onlyKeys(n, {"$array", "$members"}) || !need(t, n, K::Array, "an array") ||
            (assoc && !need(assoc, n, K::Object, "an object of members")))
            return false;
        out = ValueAccess::make(Value::Type::Array);
        const qsizetype s = m_table.open(out);
        Value::Body* b = ValueAccess::body(out);
        // Items are read before named members whatever their order in the text, so complex values
        // among the items get the lower $ref numbers.
        if (!list(*t, b->list, depth) || (assoc && !members(*assoc, b->members, depth, false)))
            return false;
        m_table.close(s);
        return true;
    }
    if (vec)
        return vector(n, out, depth);
    if (n.member(QStringLiteral("$dictionary")))
        return dictionary(n, out, depth);
    return plainObject(n, out, depth);
}

// Reads an object with optional class data. The tags are checked and consumed first, and the
// remaining members are then read in text order.
bool JsonReader::plainObject(const JsonNode& n, Value& out, int depth) {
    out = ValueAccess::make(Value::Type::Object);
    const qsizetype s = m_table.open(out);
    Value::Body* b = ValueAccess::body(out);
    // Every tag is checked up front because members() later skips tags without a word. This way a
    // misspelt tag is an error instead of being lost.
    for (const auto& m : n.members) {
        static const QStringList known = {"$class", "$sealed", "$dynamic", "$externalizable"};
        if (m.first.startsWith(QLatin1Char('$')) && !m.first.startsWith(QLatin1String("$$")) &&
            !known.contains(m.first))
            return fail(m.second, QStringLiteral("unknown tag \"%1\"").arg(m.first));
    }
    if (const JsonNode* c = n.member(QStringLiteral("$class"))) {
        if (!need(c, n, K::String, "a class name"))
            return false;
        b->className = c->string;
    }
    // An externalizable object wraps exactly one value, kept as the single element of the list, so
    // named members, $sealed and $dynamic are refused beside it. The class name has to be set by
    // now, as it decides whether the class is supported.
    if (const JsonNode* e = n.member(QStringLiteral("$externalizable"))) {
        if (!onlyKeys(n, {"$class", "$externalizable"}))
            return false;
        if (!detail::isKnownExternalizable(b->className))
            return fail(n, QStringLiteral("externalizable class \"%1\" is not supported").arg(b->className));
        Value inner;
        if (!value(*e, inner, depth + 1))
            return false;
        b->externalizable = true;
        b->dynamic = false;
        b->list.append(std::move(inner));
        m_table.close(s);
        return true;
    }
    qint64 sealed = 0;
    if (const JsonNode* x = n.member(QStringLiteral("$sealed"));
        x && !integer(x, n, 0, 1 << 28, sealed, "a sealed count"))
        return false;
    // Without the tag the body keeps its default.
    if (const JsonNode* d = n.member(QStringLiteral("$dynamic"))) {
        if (!need(d, n, K::Bool, "true or false"))
            return false;
        b->dynamic = d->boolean;
    }
    if (!members(n, b->members, depth, true))
        return false;
    // Can be checked only once the members are read, since tags do not count as members:
    // {"$class": "A", "$sealed": 2, "x": 1, "y": 2} passes, and a $sealed of 3 there is refused.
    if (sealed > b->members.size())
        return fail(n, QStringLiteral("$sealed is more than the members"));
    b->sealedCount = int(sealed);
    m_table.close(s);
    return true;
}

// Reads all four vector kinds. Object vectors go through list() like arrays, while numeric ones go
// straight into typed lists without building a Value per item.
bool JsonReader::vector(const JsonNode& n, Value& out, int depth) {
    const JsonNode* kind = n.member(QStringLiteral("$vector"));
    const JsonNode* items = n.member(QStringLiteral("items"));
    const JsonNode* fixed = n.member(QStringLiteral("fixed"));
    if (!onlyKeys(n, {"$vector", "items", "fixed", "type"}) || !need(kind, n, K::String, "a vector kind") ||
        !need(items, n, K::Array, "items") || (fixed && !need(fixed, n, K::Bool, "true or false")))
        return false;
    static const QStringList kinds = {"int", "uint", "number", "object"};
    // The index k selects the type below and the target list further down, so kinds and types must
    // keep the same order.
    const qsizetype k = kinds.indexOf(kind->string);
    if (k < 0)
        return fail(*kind, QStringLiteral("vector kind int, uint, number or object expected"));
    static constexpr Value::Type types[] = {Value::Type::VectorInt, Value::Type::VectorUInt,
                                            Value::Type::VectorDouble, Value::Type::VectorObject};
    out = ValueAccess::make(types[k]);
    const qsizetype s = m_table.open(out);
    Value::Body* b = ValueAccess::body(out);
    b->fixed = fixed && fixed->boolean;
    // Only object vectors carry an element type name; their items may be any values, nested ones
    // included.
    if (k == 3) {
        if (const JsonNode* type = n.member(QStringLiteral("type"))) {
            if (!need(type, n, K::String, "a type name"))
                return false;
            b->className = type->string;
        }
        if (!list(*items, b->list, depth))
            return false;
    }
    // For object vectors the loop runs over an empty list, as their items were read above.
    for (const JsonNode& item : k < 3 ? items->items : QList<JsonNode>()) {
        qint64 i;
        double d;
        // The range checks make the casts below exact: an int ends at 2147483647, a uint at
        // 4294967295, and one more is an error instead of wrapping around.
        if (k == 0 && !integer(&item, n, std::numeric_limits<qint32>::min(),
                               std::numeric_limits<qint32>::max(), i, "an int"))
            return false;
        if (k == 1 && !integer(&item, n, 0, std::numeric_limits<quint32>::max(), i, "a uint"))
            return false;
        if (k == 2 && !number(item, d))
            return false;
        if (k == 0)
            b->ints.append(qint32(i));
        else if (k == 1)
            b->uints.append(quint32(i));
        else
            b->doubles.append(d);
    }
    m_table.close(s);
    return true;
}

// Entries are pairs in an array because keys can be any value, not just strings. Each key is read
// before its value, which fixes their $ref numbers, and equal keys stay separate entries.
bool JsonReader::dictionary(const JsonNode& n, Value& out, int depth) {
    const JsonNode* entries = n.member(QStringLiteral("$dictionary"));
    const JsonNode* weak = n.member(QStringLiteral("weak"));
    if (!onlyKeys(n, {"$dictionary", "weak"}) || !need(entries, n, K::Array, "an array of pairs") ||
        (weak && !need(weak, n, K::Bool, "true or false")))
        return false;
    out = ValueAccess::make(Value::Type::Dictionary);
    const qsizetype s = m_table.open(out);
    Value::Body* b = ValueAccess::body(out);
    b->weakKeys = weak && weak->boolean;
    for (const JsonNode& e : entries->items) {
        if (e.kind != K::Array || e.items.size() != 2)
            return fail(e, QStringLiteral("a [key, value] pair expected"));
        Value key, v;
        if (!value(e.items.at(0), key, depth + 1) || !value(e.items.at(1), v, depth + 1))
            return false;
        b->entries.append({std::move(key), std::move(v)});
    }
    m_table.close(s);
    return true;
}

// The text parser gets a wider limit, 4 * 512 + 8 = 2056 levels, because one value can span
// several JSON levels: a dictionary's child sits below an object, an array and a pair. The exact
// limit on values is enforced later by enter().
bool parse(QByteArrayView json, JsonNode& root, DecodeError* error) {
    DecodeError err;
    if (!detail::parseJson(json, root, err, 4 * kMaxDepth + 8)) {
        if (error)
            *error = err;
        return false;
    }
    return true;
}

} // namespace

// out is assigned only after the whole text was read, so a failure leaves it as it was.
bool fromJson(QByteArrayView json, Value& out, DecodeError* error) {
    JsonNode root;
    JsonReader r;
    Value v;
    if (!parse(json, root, error))
        return false;
    if (!r.value(root, v)) {
        if (error)
            *error = r.error();
        return false;
    }
    out = std::move(v);
    return true;
}

// All values of a sequence share one reader and one writer, so a $ref in a later value can name a
// complex value from an earlier one. amf is set only after every value was written.
bool jsonToAmf(QByteArrayView json, Encoding encoding, QByteArray& amf, DecodeError* error) {
    JsonNode root;
    if (!parse(json, root, error))
        return false;
    QList<const JsonNode*> values;
    // $sequence counts only as the sole member of the root. Beside other members, or deeper down,
    // it reaches plainObject and fails as an unknown tag.
    const JsonNode* seq = root.kind == K::Object && root.members.size() == 1
                              ? root.member(QStringLiteral("$sequence"))
                              : nullptr;
    if (seq) {
        if (seq->kind != K::Array || seq->items.isEmpty()) {
            if (error)
                *error = {seq->offset, QStringLiteral("$sequence needs an array of values")};
            return false;
        }
        for (const JsonNode& item : seq->items)
            values.append(&item);
    } else {
        values.append(&root);
    }
    JsonReader r;
    Amf0Writer w0;
    Amf3Writer w3;
    for (const JsonNode* n : values) {
        // The $amf3 wrapper is recognised only around a top-level value. It selects the AVM+
        // switch in AMF0 output; in AMF3 output the inner value is written like any other.
        const JsonNode* inner =
            n->kind == K::Object && n->members.size() == 1 ? n->member(QStringLiteral("$amf3")) : nullptr;
        Value v;
        if (!r.value(inner ? *inner : *n, v)) {
            if (error)
                *error = r.error();
            return false;
        }
        if (encoding == Encoding::Amf3)
            w3.write(v);
        else if (inner)
            w0.writeAvmPlus(v);
        else
            w0.write(v);
    }
    amf = encoding == Encoding::Amf3 ? w3.take() : w0.take();
    return true;
}

} // namespace brivo::amf
