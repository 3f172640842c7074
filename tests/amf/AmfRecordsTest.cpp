/*
 * Checks decodeAmf3Reply, which turns the elements of one named list into FlatRecords while it
 * reads, against decodeAmf3 followed by toVariant. Replies are built as Values, encoded once and
 * read both ways. plain() then brings the direct result to the shape of the other so that the two
 * can be compared, and flatCount() shows how many records really came flat. The remaining tests
 * cover reading and editing a FlatRecord, and the error given for truncated bytes.
 */
#include "amf/AmfRecords.h"
#include "amf/Amf3.h"
#include "amf/AmfValue.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace brivo::amf;

namespace {

// The order here gives the positions that the numbered FlatRecord calls below use: 0 id, 1 login,
// 2 profile, 3 status. A field put in between shifts them. Only profile is given true, and it is
// the field read back as bytes through utf8(2).
const RecordSchema& schema() {
    static const RecordSchema s({{"id"}, {"login"}, {"profile", true}, {"status"}});
    return s;
}

// The records as the Value path gives them: flat records back to maps.
QVariant plain(const QVariant& v) {
    // The record's map is returned without another pass over its fields, so a flat record nested
    // inside a field would stay flat and make the comparison fail.
    if (v.metaType() == QMetaType::fromType<FlatRecord>())
        return v.value<FlatRecord>().toMap();
    if (v.typeId() == QMetaType::QVariantMap) {
        QVariantMap m = v.toMap();
        // Only values are replaced, not keys, so the iterator stays valid while the map changes.
        // The map is a copy; the caller's variant is left alone.
        for (auto it = m.begin(); it != m.end(); ++it)
            *it = plain(*it);
        return m;
    }
    if (v.typeId() == QMetaType::QVariantList) {
        QVariantList l = v.toList();
        for (QVariant& x : l)
            x = plain(x);
        return l;
    }
    return v;
}

// A reply that is no map, or one without the list, reads as empty here and counts 0 instead of
// failing. The cases for odd replies rely on that.
int flatCount(const QVariant& reply) {
    int n = 0;
    for (const QVariant& r : reply.toMap().value("clientsOnline").toList())
        n += r.metaType() == QMetaType::fromType<FlatRecord>();
    return n;
}

// The profile is JSON text inside a string, not a nested object, and status is left out on
// purpose: a later test needs a field that the schema names and the record lacks.
Value record(int id, const QString& login) {
    return Value::object({{"id", Value::integer(id)},
                          {"login", Value::string(login)},
                          {"profile", Value::string(R"({"city":"Köln"})")}});
}

// Another member comes before the list, so the direct path has to read past ordinary content
// before it reaches the records.
Value reply(const ValueList& clients, const MemberList& more = {}) {
    MemberList top{{"lastMessages", Value::array({Value::string("hi")})},
                   {"clientsOnline", Value::array(clients)}};
    top.append(more);
    return Value::object(top);
}

} // namespace

// Whatever shape the reply takes, the direct path gives what the Value path gives; plain records
// come flat, and the others as the Value path makes them.
TEST(AmfRecords, DirectPathEqualsTheValuePathOnOddReplies) {
    // Copies of a Value share one body, and the writer turns the second use of a body into a
    // reference. Building the record twice with equal content would write it out twice and miss
    // that case.
    Value shared = record(3, "c");
    const auto sealed = [](int id) {
        Value v =
            Value::object({{"id", Value::integer(id)}, {"login", Value::string("d")}, {"x", Value::null()}});
        // The 3 takes in id, login and x, so every member is sealed and none is dynamic. A member
        // added above needs a higher count.
        v.setTraits(3, false);
        return v;
    };
    // Here only a field's value is shared, not the record, so both records still come flat. The
    // second refers to an object first met inside the first record, so the direct path must number
    // nested objects just as the Value path does.
    Value sharedProfile = Value::object({{"city", Value::string("Bonn")}});
    const struct {
        const char* name;
        Value reply;
        int flat; ///< records expected flat
    } cases[] = {
        {"plain records", reply({record(1, "a"), record(2, "b")}), 2},
        {"members the schema does not name",
         reply({Value::object({{"id", Value::integer(1)}, {"zz", Value::number(0.5)}})}), 1},
        {"a name twice: the first wins",
         reply({Value::object({{"login", Value::string("first")},
                               {"id", Value::integer(1)},
                               {"login", Value::string("second")},
                               {"zz", Value::integer(1)},
                               {"zz", Value::integer(2)}})}),
         1},
        {"nested and odd field values",
         reply({Value::object({{"id", Value::number(1e12)},
                               {"login", Value::null()},
                               {"profile", Value::object({{"k", Value::array({Value::boolean(true)})}})},
                               {"status", Value::dateMs(1.7e12)}})}),
         1},
        {"elements that are not objects",
         reply({Value::integer(7), Value::null(), Value::string("x"), Value::array({}), record(1, "a")}), 1},
        // Read through the Value path whole: a record read flat cannot be referred to.
        {"the same record twice (a reference)", reply({shared, shared}), 0},
        {"records sharing a nested object",
         reply({Value::object({{"id", Value::integer(1)}, {"profile", sharedProfile}}),
                Value::object({{"id", Value::integer(2)}, {"profile", sharedProfile}})}),
         2},
        {"sealed traits, the second by reference", reply({sealed(4), sealed(5)}), 2},
        {"a field that holds itself",
         reply({Value::object(
             {{"id", Value::integer(1)}, {"profile", Value::object({{"me", Value::backReference(1)}})}})}),
         1},
        {"a record that holds itself",
         reply({Value::object({{"id", Value::integer(1)}, {"self", Value::backReference(1)}})}), 0},
        {"a typed record", reply({Value::object({{"id", Value::integer(5)}}, "Client")}), 1},
        {"an externalizable record",
         reply({Value::externalizable("flex.messaging.io.ObjectProxy",
                                      Value::object({{"id", Value::integer(6)}}))}),
         0},
        {"the list in an ArrayCollection",
         Value::object({{"clientsOnline", Value::externalizable("flex.messaging.io.ArrayCollection",
                                                                Value::array({record(1, "a")}))}}),
         0},
        {"the list with an associative part",
         Value::object({{"clientsOnline", Value::array({record(1, "a")}, {{"k", Value::integer(1)}})}}), 0},
        {"the list twice: the first wins",
         Value::object(
             {{"clientsOnline", Value::array({record(1, "a")})}, {"clientsOnline", Value::integer(3)}}),
         1},
        {"no list", Value::object({{"lastMessages", Value::array({})}}), 0},
        {"the list is no array", Value::object({{"clientsOnline", Value::string("none")}}), 0},
        {"a reply that is no object", Value::array({record(1, "a")}), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = encodeAmf3(c.reply);
        Value v;
        // The Value path runs first and must succeed, since its result is the yardstick for the
        // direct one.
        ASSERT_TRUE(decodeAmf3(bytes, v));
        QVariant direct;
        ASSERT_TRUE(decodeAmf3Reply(bytes, "clientsOnline", schema(), direct));
        EXPECT_EQ(plain(direct), v.toVariant());
        // Equality alone would also hold if the direct path never made a flat record, so the count
        // is checked too. With elements that are not objects, for example, four of the five stay
        // as they are and one record is flat, giving 1.
        EXPECT_EQ(flatCount(direct), c.flat);
    }
}

TEST(AmfRecords, FieldsReadAsTheirMapWouldAndJsonKeepsItsBytes) {
    QVariant direct;
    ASSERT_TRUE(decodeAmf3Reply(encodeAmf3(reply({record(9, "zoë")})), "clientsOnline", schema(), direct));
    const FlatRecord r = direct.toMap().value("clientsOnline").toList().value(0).value<FlatRecord>();
    EXPECT_EQ(r.value(0), QVariant(9));
    EXPECT_EQ(r.value("login"), QVariant(QStringLiteral("zoë")));
    EXPECT_EQ(r.utf8(2), QByteArray(R"({"city":"Köln"})"));
    EXPECT_EQ(r.value(2), QVariant(QStringLiteral(R"({"city":"Köln"})")));
    // An absent field is told apart by has(); reading it gives an invalid QVariant, as a missing
    // key in a map does, and toMap() leaves it out.
    EXPECT_FALSE(r.has(3));
    EXPECT_EQ(r.value("status"), QVariant());
    FlatRecord edited = r;
    // One name is in the schema and empty so far, the other is not in the schema at all; both must
    // appear in the map.
    edited.insert("status", "Away");
    edited.insert("other", 1);
    EXPECT_EQ(edited.toMap(), (QVariantMap{{"id", 9},
                                           {"login", QStringLiteral("zoë")},
                                           {"profile", QStringLiteral(R"({"city":"Köln"})")},
                                           {"status", "Away"},
                                           {"other", 1}}));
    // The copy changed alone: the records shared one block until then.
    edited.set(0, QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
    // The login was decoded as text and now takes a number: a field is not tied to the type it was
    // read with.
    edited.set(1, 7);
    EXPECT_EQ(edited.value(0), QVariant(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)));
    EXPECT_EQ(edited.value(1), QVariant(7));
    EXPECT_EQ(r.toMap(), (QVariantMap{{"id", 9},
                                      {"login", QStringLiteral("zoë")},
                                      {"profile", QStringLiteral(R"({"city":"Köln"})")}}));
}

TEST(AmfRecords, BadBytesFailAsTheValuePathFails) {
    const QByteArray good = encodeAmf3(reply({record(1, "a"), record(2, "b")}));
    // With one byte only the outer object's marker is left; half the length stops in the middle of
    // the content; one byte short leaves both records whole and drops just the end of the outer
    // object, so an error must come even after all records were read.
    for (const qsizetype cut : {qsizetype(1), good.size() / 2, good.size() - 1}) {
        SCOPED_TRACE(cut);
        const QByteArray bytes = good.left(cut);
        DecodeError valueError, directError;
        Value v;
        EXPECT_FALSE(decodeAmf3(bytes, v, &valueError));
        // Starts out valid, so the check below proves that a failed read clears the result and
        // does not merely leave it untouched.
        QVariant out = 1;
        EXPECT_FALSE(decodeAmf3Reply(bytes, "clientsOnline", schema(), out, &directError));
        EXPECT_FALSE(out.isValid());
        // Offset and reason must match too, so a caller sees the same error whichever path read
        // the bytes.
        EXPECT_EQ(directError.offset, valueError.offset);
        EXPECT_EQ(directError.reason, valueError.reason);
    }
}
