#pragma once

#include "Id.h"
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

namespace brivo::server {

class Database;

/// Chat rooms.
///
/// Room record (as clients get it): "id" (qint64), "name", "name_text_color" (uint 0xRRGGBB), "type" (int),
/// "max_users" (int, 0 = no limit), "password" (text), "full_room_icon_image_path" (full address or ""),
/// "room_info_text", "welcome_message", "room_index" (int). "clientsCount" is live: the app adds it.
///
/// Room passwords are stored only as salted hashes of their client digest (PasswordHash); the record's
/// "password" is "********" for a room that has one and "" otherwise, so clients learn that a password exists
/// but never the password. Fields accepted by create()/update(): the record names above (without "id";
/// "password" is the plain new password, "" removes it) plus "icon_image", the icon's file name under
/// "/images/".
class RoomStore {
public:
    static constexpr const char* kPasswordMask = "********";

    explicit RoomStore(Database& db)
        : m_db(db) {}

    /// New room from record fields; nullopt when "name" is missing/empty. "room_index" defaults to
    /// after the last room.
    std::optional<Id> create(const QVariantMap& fields);
    /// Changes only the fields present. False when the room does not exist.
    bool update(Id id, const QVariantMap& fields);
    bool remove(Id id);
    bool exists(Id id) const;
    /// All rooms by "room_index", then id. webBase (the web server address, e.g.
    /// "http://127.0.0.1:8080/server") makes "full_room_icon_image_path" = webBase + "/images/" + icon.
    QVariantList all(const QString& webBase) const;
    std::optional<QVariantMap> byId(Id id, const QString& webBase) const;
    /// The icon's file name (not the address).
    QString iconImage(Id id) const;
    bool hasPassword(Id id) const;
    /// True when the room has no password or clientDigest (what clients send: the lower-case hex
    /// SHA-256 of the password) matches it.
    bool checkPassword(Id id, const QString& clientDigest) const;
    /// The stored hash of the room's password ("" without one), to check off this thread.
    QString passwordHash(Id id) const;
    int maxUsers(Id id) const;
    QString welcomeMessage(Id id) const;

    /// The room new logins start in: the one marked default, else the first by index; nullopt when none.
    std::optional<Id> defaultRoomId() const;
    bool setDefaultRoom(Id id);

private:
    QVariantMap toRecord(const QSqlQuery& q, const QString& webBase) const;

    Database& m_db;
};

} // namespace brivo::server
