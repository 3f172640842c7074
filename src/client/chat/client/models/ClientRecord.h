#pragma once

#include "amf/AmfRecords.h"

namespace brivo {

/// The fields of the server's client record that a ChatClient reads, as the flat record's schema.
/// "profile" and "settings" keep their JSON as the bytes it came in.
namespace ClientRecord {
enum Field {
    Id,
    Login,
    LoginCensored,
    Address,
    CountryName,
    Status,
    Visible,
    GroupName,
    Profile,
    Settings,
    CounterAll,
    CounterDaily,
    TimezoneOffset,
    MicImage,
    Audio,
    Video,
    Speak,
    Cirrus,
    BanAudio,
    BanVideo,
    BanText,
    LocalTime,
    Online, ///< false in a record of a user who is not logged in (a buddy's, a blocked user's)
};

const amf::RecordSchema& schema();
/// A record of this schema from the map (the first member of a name wins, as in a map).
amf::FlatRecord fromMap(const QVariantMap& map);
/// A client record in any form the model receives: a flat record or a map; false for others.
bool from(const QVariant& v, amf::FlatRecord& out);
/// The list member of the room-switch reply whose elements are client records.
inline const QString kClientsOnline = QStringLiteral("clientsOnline");
} // namespace ClientRecord

} // namespace brivo
