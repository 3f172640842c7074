/*
 * Brings client records into flat records of one shared schema, the object that schema() returns.
 * Maps go through fromMap(), and from() sends flat records built on a different schema object the
 * same way, so callers can read the result by Field position whichever form arrived.
 */
#include "chat/client/models/ClientRecord.h"

namespace brivo::ClientRecord {

// An entry's place here is its Field value: "id" is 0, "group_name" is 7 and "online" is 22. A
// field added, removed or moved in one list needs the same change in the other, or later positions
// read the wrong member.
const amf::RecordSchema& schema() {
    // In the order of the enum.
    static const amf::RecordSchema s({{QStringLiteral("id")},
                                      {QStringLiteral("login")},
                                      {QStringLiteral("loginCensored")},
                                      {QStringLiteral("address")},
                                      {QStringLiteral("country_name")},
                                      {QStringLiteral("status")},
                                      {QStringLiteral("visible")},
                                      {QStringLiteral("group_name")},
                                      {QStringLiteral("profile"), true},
                                      {QStringLiteral("settings"), true},
                                      {QStringLiteral("counter_all")},
                                      {QStringLiteral("counter_daily")},
                                      {QStringLiteral("getTimezoneOffset")},
                                      {QStringLiteral("micImage")},
                                      {QStringLiteral("audio")},
                                      {QStringLiteral("video")},
                                      {QStringLiteral("speak")},
                                      {QStringLiteral("cirrus")},
                                      {QStringLiteral("ban_audio")},
                                      {QStringLiteral("ban_video")},
                                      {QStringLiteral("banText")},
                                      {QStringLiteral("localTime")},
                                      {QStringLiteral("online")}});
    return s;
}

amf::FlatRecord fromMap(const QVariantMap& map) {
    return amf::FlatRecord::fromMap(&schema(), map);
}

bool from(const QVariant& v, amf::FlatRecord& out) {
    if (v.metaType() == QMetaType::fromType<amf::FlatRecord>()) {
        out = v.value<amf::FlatRecord>();
        // Schemas are compared by address, so a record with equal fields under another schema
        // object is still rebuilt by name.
        if (out.schema() != &schema())
            out = fromMap(out.toMap());
        return true;
    }
    if (v.typeId() == QMetaType::QVariantMap) {
        out = fromMap(v.toMap());
        return true;
    }
    // `out` is untouched here.
    return false;
}

} // namespace brivo::ClientRecord
