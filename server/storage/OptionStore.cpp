/*
 * Stores options as text rows with a public flag, backed by a built-in table of defaults. The
 * typed readers go through one text lookup that tries the stored row first, then the built-in
 * default, then the caller's fallback. The public readers look at stored rows alone, so
 * ensureDefaults() has to run before they can show a default. Visibility is fixed when a row is
 * first inserted; later writes change just the value.
 */
#include "server/storage/OptionStore.h"

#include "server/storage/Database.h"

#include <algorithm>

namespace brivo::server {

// Built once, on the first call. Each entry holds key, default text and visibility. Adding an
// entry also makes its key acceptable to setKnown(). Changing a default or its visibility here has
// no effect on a database that already holds the row, since ensureDefaults() skips existing keys.
const QList<OptionStore::Default>& OptionStore::defaults() {
    static const QList<Default> list = {
        // Read by every client from the start-up settings.
        {"default_font_size", "14", true},
        {"log_level", "3", true},
        {"message_enter_room", "%username% has entered the room.", true},
        {"message_leave_room", "%username% has left the room.", true},
        {"message_timedout", "%username% has timed out.", true},
        {"audio_codec_type", "0", true},
        {"audio_quality", "6", true},
        {"audio_quality_nellymoser", "22", true},
        {"video_auto_bandwidth", "1", true},
        {"video_bandwidth", "16384", true},
        {"video_auto_quality", "0", true},
        {"video_quality", "80", true},
        // "h264" publishes webcams in H.264; anything else in Sorenson H.263, which every peer plays.
        {"video_codec", "h263", true},
        {"voice", "1", true},
        {"video", "1", true},
        {"isGlobalChatMessagesLimitEnabled", "1", true},
        {"globalChatMessagesLimit", "200", true},
        {"isPrivateChatMessagesLimitEnabled", "1", true},
        {"privateChatMessagesLimit", "200", true},
        // Video avatar recording and profile limits.
        {"videoAvatarHeight", "240", true},
        {"videoAvatarWidth", "320", true},
        {"videoAvatarFps", "15", true},
        {"videoAvatarQuality", "80", true},
        {"videoAvatarBandwidth", "0", true},
        {"videoAvatarAutoBandwidth", "1", true},
        {"videoAvatarAutoQuality", "0", true},
        {"videoAvatarMaxLen", "10", true},
        {"isVideoAvatarRecordEnabled", "1", true},
        {"userAboutMeLimit", "500", true},
        // Site chat settings.
        {"show_mood_status", "0", true},
        {"show_mood_status_time", "0", true},
        {"guest_login", "1", true},
        {"registration", "1", true},
        {"email_verification", "0", true},
        {"country_from_ip", "0", true},
        {"user_message_limit_enabled", "0", true},
        {"user_message_limit", "0", true},
        {"news_message", "", true},
        {"recovery_text", "Follow the link below to choose a new password for your chat account.", true},
        {"mic_open_icon", "mic-open.png", true},
        {"mic_close_icon", "mic-close.png", true},
        {"mic_speak_icon", "mic-speak.png", true},
        // Chat options beyond the client's own keys, and the adverts (JSON list of
        // {"text", "link"}) that clients show in turn.
        {"spyChatMessagesLimit", "100", true},
        {"bad_words", "[]", true},
        {"adverts_enabled", "0", true},
        {"adverts_change_seconds", "60", true},
        {"adverts", "[]", true},
        // Server only.
        {"upload_max_bytes", "5242880", false},
        // A country database file in the legacy binary format; empty: the system's (geoip-database).
        {"country_database", "", false},
        {"last_messages_per_room", "20", false},
        {"keepalive_seconds", "30", false},
        // Bans of members also keep out the address they came from (guests' bans always do).
        {"ban_member_address", "0", false},
        {"mail_from", "chat@localhost", false},
        {"mail_link_base", "", false},
        {"smtp_host", "", false},
        {"smtp_port", "25", false},
        {"social_login", "0", false},
        // Credentials the social networks gave the site; kept for when logins through them are verified.
        {"facebook_login", "0", false},
        {"facebook_id", "", false},
        {"facebook_secret", "", false},
        {"google_login", "0", false},
        {"google_id", "", false},
        {"google_secret", "", false},
        {"twitter_login", "0", false},
        {"twitter_key", "", false},
        {"twitter_secret", "", false},
    };
    return list;
}

QString OptionStore::defaultValue(const QString& key) {
    for (const Default& d : defaults()) {
        if (key == QLatin1String(d.key))
            return QString::fromUtf8(d.value);
    }
    // Null, as opposed to merely empty, marks an unknown key; text() and values() depend on that
    // difference.
    return {};
}

bool OptionStore::ensureDefaults() {
    return m_db.transaction([&] {
        for (const Default& d : defaults()) {
            // OR IGNORE keeps a row that already exists, with its value and visibility, so running
            // this again does not undo an administrator's changes.
            if (!m_db.exec(
                    QStringLiteral("INSERT OR IGNORE INTO options (key, value, is_public) VALUES (?, ?, ?)"),
                    {QString::fromLatin1(d.key), QString::fromUtf8(d.value), d.isPublic ? 1 : 0}))
                return false;
        }
        return true;
    });
}

// A stored row wins even when its text is empty, so clearing an option does not bring its default
// back. The fallback is used just for keys that are neither stored nor in defaults().
QString OptionStore::text(const QString& key, const QString& fallback) const {
    auto q = m_db.exec(QStringLiteral("SELECT value FROM options WHERE key = ?"), {key});
    if (q && q->next())
        return q->value(0).toString();
    const QString d = defaultValue(key);
    return d.isNull() ? fallback : d;
}

// The fallback also replaces stored text that is not a decimal number, and the built-in default is
// not tried then. With no row, "smtp_port" gives 25 from its default; with "abc" stored, it gives
// the fallback.
qint64 OptionStore::number(const QString& key, qint64 fallback) const {
    bool ok = false;
    const qint64 value = text(key).trimmed().toLongLong(&ok);
    return ok ? value : fallback;
}

// Text other than "1" or "true" in any letter case counts as off, so "yes" and "2" are both false.
bool OptionStore::flag(const QString& key) const {
    const QString value = text(key).trimmed();
    return value == QLatin1String("1") || value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// Looks at stored rows alone: a key that exists only in defaults() gives false, which is why
// setKnown() searches that list as well.
bool OptionStore::contains(const QString& key) const {
    auto q = m_db.exec(QStringLiteral("SELECT 1 FROM options WHERE key = ?"), {key});
    return q && q->next();
}

// A key without a row counts as private, even if its default is marked public.
bool OptionStore::isPublic(const QString& key) const {
    auto q = m_db.exec(QStringLiteral("SELECT is_public FROM options WHERE key = ?"), {key});
    return q && q->next() && q->value(0).toInt() != 0;
}

bool OptionStore::set(const QString& key, const QVariant& value, bool isPublic) {
    if (key.isEmpty())
        return false;
    // QVariant would turn a bool into "true" or "false"; storing "1" or "0" keeps to the form the
    // defaults use and lets number() read it.
    const QString text = value.typeId() == QMetaType::Bool
                             ? (value.toBool() ? QStringLiteral("1") : QStringLiteral("0"))
                             : value.toString();
    // On conflict only value is updated, so is_public keeps its stored setting. For example,
    // set("voice", false) on an existing public row stores "0" and leaves it public, although
    // isPublic defaults to false.
    return m_db
        .exec(QStringLiteral("INSERT INTO options (key, value, is_public) VALUES (?, ?, ?) "
                             "ON CONFLICT(key) DO UPDATE SET value = excluded.value"),
              {key, text, isPublic ? 1 : 0})
        .has_value();
}

// With one stored key, one known only from defaults() and one unknown, the result is 2: the
// unknown key is skipped without failing the rest. A failed write returns false from the
// transaction and the result is 0, whatever had been counted. So 0 can mean either failure or that
// no key was known.
int OptionStore::setKnown(const QVariantMap& values) {
    int stored = 0;
    const bool ok = m_db.transaction([&] {
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            bool pub = false;
            if (contains(it.key())) {
                pub = isPublic(it.key());
            } else {
                const auto d = std::find_if(defaults().cbegin(), defaults().cend(), [&](const Default& x) {
                    return it.key() == QLatin1String(x.key);
                });
                if (d == defaults().cend())
                    continue;
                // A key stored for the first time takes the visibility its default declares, so a
                // secret sent in through this call is inserted as private.
                pub = d->isPublic;
            }
            if (!set(it.key(), it.value(), pub))
                return false;
            ++stored;
        }
        return true;
    });
    return ok ? stored : 0;
}

QVariantMap OptionStore::publicOptions() const {
    QVariantMap map;
    auto q = m_db.exec(QStringLiteral("SELECT key, value FROM options WHERE is_public = 1 ORDER BY key"));
    while (q && q->next())
        map.insert(q->value(0).toString(), q->value(1).toString());
    return map;
}

// Visibility is not checked here, so private options can be in the result; replies to clients need
// publicValues(). The null test drops unknown keys but keeps known ones whose text is empty.
QVariantMap OptionStore::values(const QStringList& keys) const {
    QVariantMap map;
    for (const QString& key : keys) {
        const QString value = text(key);
        if (!value.isNull())
            map.insert(key, value);
    }
    return map;
}

QVariantMap OptionStore::publicValues(const QStringList& keys) const {
    QVariantMap map;
    for (const QString& key : keys) {
        // The visibility test is part of the query, so a private key looks the same as a missing
        // one. Unlike values(), this does not fall back to defaults.
        auto q =
            m_db.exec(QStringLiteral("SELECT value FROM options WHERE key = ? AND is_public = 1"), {key});
        if (q && q->next())
            map.insert(key, q->value(0).toString());
    }
    return map;
}

} // namespace brivo::server
