#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace brivo::server {

class Database;

/// The site's options: text values by key. Public options make up the start-up settings' "options"
/// table and may be read by any client; private ones (upload limit, mail relay, keep-alive, credentials)
/// stay on the server.
class OptionStore {
public:
    struct Default {
        const char* key;
        const char* value;
        bool isPublic;
    };

    explicit OptionStore(Database& db)
        : m_db(db) {}

    /// Every option this server knows with its default value (notice templates included).
    static const QList<Default>& defaults();
    /// The default of key, or a null QString.
    static QString defaultValue(const QString& key);
    /// Inserts every default that is missing; existing values stay.
    bool ensureDefaults();

    /// The stored text; the default when not stored; fallback when neither exists.
    QString text(const QString& key, const QString& fallback = {}) const;
    /// text() as an integer; fallback when it is not a number.
    qint64 number(const QString& key, qint64 fallback = 0) const;
    /// text() is "1" (or "true").
    bool flag(const QString& key) const;
    bool contains(const QString& key) const;
    bool isPublic(const QString& key) const;

    /// Stores value as text. A new key is private unless isPublic; an existing key keeps its visibility.
    bool set(const QString& key, const QVariant& value, bool isPublic = false);
    /// Stores several values in one transaction; only keys already present (or with defaults) are taken.
    /// Returns the number stored.
    int setKnown(const QVariantMap& values);

    /// Every public option: the start-up settings' "options".
    QVariantMap publicOptions() const;
    /// The public options among keys (what "DataService.getMultipleOptionValues" may answer);
    /// a missing or private key is left out.
    QVariantMap publicValues(const QStringList& keys) const;
    /// Stored (or default) values of keys, public or not; unknown keys are left out.
    QVariantMap values(const QStringList& keys) const;

private:
    Database& m_db;
};

/// Option keys the server itself reads.
namespace OptionKey {
inline constexpr const char* UploadMaxBytes = "upload_max_bytes";
inline constexpr const char* LastMessagesPerRoom = "last_messages_per_room";
inline constexpr const char* KeepAliveSeconds = "keepalive_seconds";
inline constexpr const char* BanMemberAddress = "ban_member_address";
inline constexpr const char* GuestLogin = "guest_login";
inline constexpr const char* Registration = "registration";
inline constexpr const char* EmailVerification = "email_verification";
inline constexpr const char* MailFrom = "mail_from";
inline constexpr const char* SmtpHost = "smtp_host";
inline constexpr const char* SmtpPort = "smtp_port";
inline constexpr const char* MailLinkBase = "mail_link_base";
inline constexpr const char* VideoAvatarMaxLen = "videoAvatarMaxLen";
inline constexpr const char* MicOpenIcon = "mic_open_icon";
inline constexpr const char* MicCloseIcon = "mic_close_icon";
inline constexpr const char* MicSpeakIcon = "mic_speak_icon";
inline constexpr const char* SocialLogin = "social_login";
} // namespace OptionKey

} // namespace brivo::server
