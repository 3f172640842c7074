#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace brivo {

/// A named, persistent key-value store of the device ("tesk_chat", "banInfo"). Values keep their
/// type (number, text or boolean); a key never written is absent; changes reach the disk on
/// flush(), written atomically. One JSON file per store, `<storageDirectory>/<name>.json`.
class LocalPreferenceStore {
public:
    static inline const QString TESK_CHAT = QStringLiteral("tesk_chat");
    static inline const QString BAN_INFO = QStringLiteral("banInfo");
    /// The user name of "Remember me" (never the password).
    static inline const QString LOGIN = QStringLiteral("login");

    /// The store of that name, read from disk on first use; nullptr for a name that is not a
    /// plain word (letters, digits, '_', '-').
    static LocalPreferenceStore* getStore(const QString& name);
    /// Folder of the store files; defaults to the app-data folder. Tests point it at a temporary
    /// folder. Changing it forgets every open store.
    static void setStorageDirectory(const QString& dir);
    static QString storageDirectory();
    /// Forgets every open store (unflushed changes are lost); the next getStore() reads again.
    static void resetAll();

    QString name() const { return m_name; }
    bool contains(const QString& key) const { return m_values.contains(key); }
    /// The value, or an invalid QVariant when absent.
    QVariant value(const QString& key) const { return m_values.value(key); }
    /// Keeps numbers, texts and booleans; any other value is refused (returns false).
    bool setValue(const QString& key, const QVariant& value);
    void remove(const QString& key) { m_values.remove(key); }
    QVariantMap values() const { return m_values; }
    /// Writes the store to disk; false (and a log line) when that fails.
    bool flush();
    QString filePath() const;

private:
    explicit LocalPreferenceStore(const QString& name);
    void load();

    QString m_name;
    QVariantMap m_values;
};

} // namespace brivo
