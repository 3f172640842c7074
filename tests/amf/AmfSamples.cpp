/*
 * Builds the values that the codec tests send through both encodings. Each case pairs a value with
 * what AMF0 and AMF3 give back for it, and an undefined expectation means the value returns
 * unchanged. Tests look up some entries by content, such as the case named "object" and its id of
 * 1001 and age of 41, so changing those here means changing the tests too.
 */
#include "AmfSamples.h"

#include <QTimeZone>

namespace brivo::amf::samples {

Value sampleRecord() {
    Value profile = Value::object({{"city", Value::string("Berlin")}, {"age", Value::integer(41)}});
    return Value::object({
        {"id", Value::integer(1001)},
        {"login", Value::string("user1")},
        {"ratio", Value::number(0.25)},
        {"online", Value::boolean(true)},
        {"ban", Value::null()},
        {"mood", Value::undefined()},
        {"profile", profile},
        {"tags", Value::array({Value::string("a"), Value::string("b")})},
    });
}

namespace {

Value sealedPoint() {
    Value p = Value::object(
        {{"x", Value::integer(1)}, {"y", Value::number(2.5)}, {"extra", Value::string("d")}}, "geom.Point");
    // Member order matters: the first two, x and y, become the sealed ones, and extra stays
    // dynamic.
    p.setTraits(2, true);
    return p;
}

} // namespace

std::vector<Case> everyType() {
    // The 123 milliseconds make a codec that rounds dates to seconds fail.
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1700000000123, QTimeZone::utc());
    const Value sealed = sealedPoint();
    // The third column is for AMF0, the fourth for AMF3. Integer -5 comes back from AMF0 as the
    // number -5, and the mixed array as an ECMA array whose dense element has the key "0". For
    // "unsupported" the AMF3 result really is undefined, which looks like "unchanged", so the
    // round trip test tells it apart by the value's type.
    return {
        {"undefined", Value::undefined(), {}},
        {"null", Value::null(), {}},
        {"boolean", Value::boolean(true), {}},
        {"integer", Value::integer(-5), Value::number(-5)},
        {"number", Value::number(3.75), {}},
        {"string", Value::string(QString::fromUtf8("gr\xC3\xBC\xC3\x9F dich \xF0\x9F\x98\x80")), {}},
        {"empty string", Value::string(QString()), {}},
        {"date", Value::date(when), {}},
        {"xml document", Value::xmlDocument("<r a=\"1\"/>"), {}},
        {"xml", Value::xml("<e4x/>"), {}},
        {"object", sampleRecord(), {}},
        {"typed object", Value::object({{"n", Value::number(1)}}, "com.example.User"), {}},
        {"sealed object", sealed,
         Value::object({{"x", Value::number(1)}, {"y", Value::number(2.5)}, {"extra", Value::string("d")}},
                       "geom.Point")},
        {"ecma array",
         Value::ecmaArray({{"0", Value::string("a")}, {"len", Value::number(1)}}),
         {},
         Value::array({}, {{"0", Value::string("a")}, {"len", Value::number(1)}})},
        {"array", Value::array({Value::number(1), Value::string("x"), Value::null()}), {}},
        {"mixed array", Value::array({Value::number(1)}, {{"k", Value::string("v")}}),
         Value::ecmaArray({{"0", Value::number(1)}, {"k", Value::string("v")}})},
        {"bytearray", Value::byteArray(QByteArray("\x00\xFF\x10", 3)), {}},
        {"vector int", Value::vectorOfInt({0, -1, 2147483647, -2147483647 - 1}, true), {}},
        {"vector uint", Value::vectorOfUInt({0, 4294967295u}), {}},
        {"vector double", Value::vectorOfDouble({0.1, -1e300}), {}},
        {"vector object",
         Value::vectorOfObject({sampleRecord(), Value::string("s")}, false, "com.example.Item"),
         {}},
        {"dictionary",
         Value::dictionary({{Value::string("k"), Value::number(1)}, {sampleRecord(), Value::boolean(false)}},
                           true),
         {}},
        {"array collection",
         Value::externalizable("flex.messaging.io.ArrayCollection", Value::array({Value::integer(1)})),
         {}},
        {"object proxy", Value::externalizable("flex.messaging.io.ObjectProxy", sampleRecord()), {}},
        {"unsupported", Value::unsupported(), {}, Value::undefined()},
    };
}

} // namespace brivo::amf::samples
