/*
 * Keeps chat rooms as rows of the rooms table and turns them into the records clients read. Reads
 * that give whole records share one column list and toRecord(), while the small getters ask for a
 * single column. Writes go through update(), which create() also calls after inserting a bare row,
 * so type conversion and password hashing happen in one place. A password is stored as a hash of
 * its client digest and is shown to clients only as a fixed mask.
 */
#include "server/storage/RoomStore.h"

#include "server/storage/Database.h"
#include "server/storage/PasswordHash.h"

#include <QSqlQuery>

namespace brivo::server {

namespace {

// toRecord() reads these columns by position, 0 for id to 9 for room_index, so a change of order
// here must be made there too.
const QString kSelect = QStringLiteral(
    "SELECT id, name, name_text_color, type, max_users, password_hash, icon_image, room_info_text, "
    "welcome_message, room_index FROM rooms ");

// Maps a record field to its column and the type it is converted to before it is stored.
struct Column {
    const char* field;
    const char* column;
    QMetaType::Type type;
};

// Editable record fields and their columns; "password" is handled apart (hashed).
const Column kColumns[] = {
    {"name", "name", QMetaType::QString},
    {"name_text_color", "name_text_color", QMetaType::LongLong},
    {"type", "type", QMetaType::Int},
    {"max_users", "max_users", QMetaType::Int},
    {"room_info_text", "room_info_text", QMetaType::QString},
    {"welcome_message", "welcome_message", QMetaType::QString},
    {"room_index", "room_index", QMetaType::Int},
    {"icon_image", "icon_image", QMetaType::QString},
};

// Goes through text, so a number may arrive as a number or as a string; text that is not a whole
// number becomes 0. The mask keeps the low 32 bits of a colour: -1 is stored as 4294967295, which
// toRecord() can read back as an unsigned int.
QVariant converted(const QVariant& value, QMetaType::Type type) {
    switch (type) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::LongLong:
        return qint64(value.toString().toLongLong() & 0xFFFFFFFFLL);
    default:
        return value.toString().toInt();
    }
}

} // namespace

// Inserts only the name and a position, then lets update() write the remaining fields, including a
// "room_index" given by the caller, which replaces the computed one.
std::optional<Id> RoomStore::create(const QVariantMap& fields) {
    const QString name = fields.value(QStringLiteral("name")).toString().trimmed();
    if (name.isEmpty())
        return std::nullopt;
    // With indexes 1, 2 and 7 the new room gets 8; in an empty table MAX is NULL, COALESCE makes
    // it 0 and the room gets 1.
    auto next = m_db.exec(QStringLiteral("SELECT COALESCE(MAX(room_index), 0) + 1 FROM rooms"));
    const int index = next && next->next() ? next->value(0).toInt() : 1;
    auto q = m_db.exec(QStringLiteral("INSERT INTO rooms (name, room_index) VALUES (?, ?)"), {name, index});
    if (!q)
        return std::nullopt;
    const Id id = Database::lastInsertId(*q);
    if (!update(id, fields))
        return std::nullopt;
    return id;
}

bool RoomStore::update(Id id, const QVariantMap& fields) {
    // An UPDATE that matches no row is not an SQL error, so without this check an unknown id would
    // look like a success.
    if (!exists(id))
        return false;
    return m_db.transaction([&] {
        for (const Column& c : kColumns) {
            // The loop runs over the known columns, not over the caller's fields, so unknown field
            // names are ignored and absent ones leave their column as it is.
            const auto it = fields.constFind(QLatin1String(c.field));
            if (it == fields.cend())
                continue;
            QVariant value = converted(*it, c.type);
            if (QLatin1String(c.field) == QLatin1String("name") && value.toString().trimmed().isEmpty())
                return false;
            // A column name cannot be a bound value, so it is put into the text; it comes from
            // kColumns and never from the caller. The value itself is bound.
            if (!m_db.exec(
                    QStringLiteral("UPDATE rooms SET %1 = ? WHERE id = ?").arg(QLatin1String(c.column)),
                    {value, id}))
                return false;
        }
        // Three cases: no "password" key or the mask changes nothing, "" stores an empty hash and
        // so removes the password, and other text is digested as a client would do it and then
        // hashed.
        const auto pw = fields.constFind(QStringLiteral("password"));
        if (pw != fields.cend()) {
            const QString text = pw->toString();
            // The mask is what clients were shown: sending it back keeps the password.
            if (text != QLatin1String(kPasswordMask)) {
                // Entering clients send the digest, never the password: the digest is the secret.
                const QString hash =
                    text.isEmpty() ? QString() : PasswordHash::make(PasswordHash::clientDigest(text));
                if (!m_db.exec(QStringLiteral("UPDATE rooms SET password_hash = ? WHERE id = ?"), {hash, id}))
                    return false;
            }
        }
        return true;
    });
}

bool RoomStore::remove(Id id) {
    auto q = m_db.exec(QStringLiteral("DELETE FROM rooms WHERE id = ?"), {id});
    return q && q->numRowsAffected() == 1;
}

// A failed query also counts as "does not exist".
bool RoomStore::exists(Id id) const {
    auto q = m_db.exec(QStringLiteral("SELECT 1 FROM rooms WHERE id = ?"), {id});
    return q && q->next();
}

// The query must stand on a row selected with kSelect. The icon goes out as a full address under
// another key than the "icon_image" that update() takes, so a record sent back unchanged alters
// neither icon nor password.
QVariantMap RoomStore::toRecord(const QSqlQuery& q, const QString& webBase) const {
    QVariantMap m;
    m.insert(QStringLiteral("id"), q.value(0).toLongLong());
    m.insert(QStringLiteral("name"), q.value(1).toString());
    m.insert(QStringLiteral("name_text_color"), q.value(2).toUInt());
    m.insert(QStringLiteral("type"), q.value(3).toInt());
    m.insert(QStringLiteral("max_users"), q.value(4).toInt());
    m.insert(QStringLiteral("password"),
             q.value(5).toString().isEmpty() ? QString() : QString::fromLatin1(kPasswordMask));
    const QString icon = q.value(6).toString();
    m.insert(QStringLiteral("full_room_icon_image_path"),
             icon.isEmpty() ? QString() : webBase + QStringLiteral("/images/") + icon);
    m.insert(QStringLiteral("room_info_text"), q.value(7).toString());
    m.insert(QStringLiteral("welcome_message"), q.value(8).toString());
    m.insert(QStringLiteral("room_index"), q.value(9).toInt());
    return m;
}

QVariantList RoomStore::all(const QString& webBase) const {
    QVariantList list;
    // The id settles the order of rooms that share an index.
    auto q = m_db.exec(kSelect + QStringLiteral("ORDER BY room_index, id"));
    while (q && q->next())
        list.append(toRecord(*q, webBase));
    return list;
}

std::optional<QVariantMap> RoomStore::byId(Id id, const QString& webBase) const {
    auto q = m_db.exec(kSelect + QStringLiteral("WHERE id = ?"), {id});
    if (!q || !q->next())
        return std::nullopt;
    return toRecord(*q, webBase);
}

QString RoomStore::iconImage(Id id) const {
    auto q = m_db.exec(QStringLiteral("SELECT icon_image FROM rooms WHERE id = ?"), {id});
    return q && q->next() ? q->value(0).toString() : QString();
}

bool RoomStore::hasPassword(Id id) const {
    auto q = m_db.exec(QStringLiteral("SELECT password_hash FROM rooms WHERE id = ?"), {id});
    return q && q->next() && !q->value(0).toString().isEmpty();
}

bool RoomStore::checkPassword(Id id, const QString& clientDigest) const {
    // passwordHash() gives "" for an unknown room too, which below would read as a room open to
    // everyone, so existence is settled first.
    if (!exists(id))
        return false;
    const QString hash = passwordHash(id);
    return hash.isEmpty() || PasswordHash::verify(hash, clientDigest);
}

QString RoomStore::passwordHash(Id id) const {
    auto q = m_db.exec(QStringLiteral("SELECT password_hash FROM rooms WHERE id = ?"), {id});
    return q && q->next() ? q->value(0).toString() : QString();
}

// 0 means no limit but is also the answer for an unknown room; exists() tells them apart.
int RoomStore::maxUsers(Id id) const {
    auto q = m_db.exec(QStringLiteral("SELECT max_users FROM rooms WHERE id = ?"), {id});
    return q && q->next() ? q->value(0).toInt() : 0;
}

QString RoomStore::welcomeMessage(Id id) const {
    auto q = m_db.exec(QStringLiteral("SELECT welcome_message FROM rooms WHERE id = ?"), {id});
    return q && q->next() ? q->value(0).toString() : QString();
}

// is_default is 1 for the marked room and 0 for others, so the descending sort puts the marked one
// first. Without a mark the lowest room_index wins, then the lowest id.
std::optional<Id> RoomStore::defaultRoomId() const {
    auto q =
        m_db.exec(QStringLiteral("SELECT id FROM rooms ORDER BY is_default DESC, room_index, id LIMIT 1"));
    if (!q || !q->next())
        return std::nullopt;
    return q->value(0).toLongLong();
}

bool RoomStore::setDefaultRoom(Id id) {
    // Checked before anything is cleared, or an unknown id would take the mark from the present
    // default and give it to no room.
    if (!exists(id))
        return false;
    // Clearing comes first, so that at most one room carries the mark afterwards.
    return m_db.transaction([&] {
        return m_db.exec(QStringLiteral("UPDATE rooms SET is_default = 0")) &&
               m_db.exec(QStringLiteral("UPDATE rooms SET is_default = 1 WHERE id = ?"), {id});
    });
}

} // namespace brivo::server
