/*
 * Keeps small named sets of values in memory and mirrors each to a JSON file. getStore() checks
 * the name, then finds the store in a per-thread registry or creates and loads it. After that,
 * reads and writes touch memory only, until flush() replaces the file with the full contents. A
 * file that cannot be read or parsed leaves the store empty rather than failing the caller.
 */
#include "chat/client/LocalPreferenceStore.h"

#include "ClientLog.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <memory>

namespace brivo {

namespace {

// Upper limit of 1,048,576 bytes for a file that load() will read into memory.
constexpr qint64 MAX_STORE_FILE = 1024 * 1024;

struct Registry {
    QString directory;
    QHash<QString, std::shared_ptr<LocalPreferenceStore>> stores;
};

// One registry per thread: a directory set on one thread is not seen by another, and each thread
// opens its own stores.
Registry& registry() {
    thread_local Registry r;
    return r;
}

// Only types that flush() can write as a JSON string, boolean or number pass.
bool isStoredType(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QString:
        return true;
    default:
        return false;
    }
}

} // namespace

LocalPreferenceStore::LocalPreferenceStore(const QString& name)
    : m_name(name) {}

// The registry owns the store, so the returned pointer dangles after setStorageDirectory() or
// resetAll() on this thread; fetch it again instead of keeping it.
LocalPreferenceStore* LocalPreferenceStore::getStore(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    if (!plain.match(name).hasMatch())
        return nullptr;
    auto& r = registry();
    auto it = r.stores.find(name);
    if (it == r.stores.end()) {
        std::shared_ptr<LocalPreferenceStore> store(new LocalPreferenceStore(name));
        store->load();
        it = r.stores.insert(name, store);
    }
    return it->get();
}

void LocalPreferenceStore::setStorageDirectory(const QString& dir) {
    auto& r = registry();
    r.directory = dir;
    r.stores.clear();
}

QString LocalPreferenceStore::storageDirectory() {
    const auto& r = registry();
    if (!r.directory.isEmpty())
        return r.directory;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

void LocalPreferenceStore::resetAll() {
    registry().stores.clear();
}

QString LocalPreferenceStore::filePath() const {
    return storageDirectory() + QLatin1Char('/') + m_name + QStringLiteral(".json");
}

bool LocalPreferenceStore::setValue(const QString& key, const QVariant& value) {
    if (!isStoredType(value))
        return false;
    m_values.insert(key, value);
    return true;
}

void LocalPreferenceStore::load() {
    QFile file(filePath());
    // No file yet is the normal first use, so it is not logged.
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly) || file.size() > MAX_STORE_FILE) {
        qCWarning(lcLocalPreferenceStore) << "store" << m_name << "not readable, starting empty";
        return;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        qCWarning(lcLocalPreferenceStore)
            << "store" << m_name << "is damaged, starting empty:"
            << (doc.isNull() ? error.errorString() : QStringLiteral("not an object"));
        return;
    }
    const QJsonObject obj = doc.object();
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        const QJsonValue v = it.value();
        // Every number comes back as a double: an int 5 that was flushed is a QVariant holding 5.0
        // after the next load.
        if (v.isString())
            m_values.insert(it.key(), v.toString());
        else if (v.isDouble())
            m_values.insert(it.key(), v.toDouble());
        else if (v.isBool())
            m_values.insert(it.key(), v.toBool());
        // Nested values were never written by this client; skip them.
    }
}

bool LocalPreferenceStore::flush() {
    if (!QDir().mkpath(storageDirectory())) {
        qCWarning(lcLocalPreferenceStore) << "cannot create" << storageDirectory();
        return false;
    }
    QJsonObject obj;
    for (auto it = m_values.begin(); it != m_values.end(); ++it) {
        const QVariant& v = it.value();
        // What is neither text nor boolean is a number, as setValue() lets nothing else in. It
        // passes through double, which is exact for integers only up to 2^53.
        if (v.typeId() == QMetaType::QString)
            obj.insert(it.key(), v.toString());
        else if (v.typeId() == QMetaType::Bool)
            obj.insert(it.key(), v.toBool());
        else
            obj.insert(it.key(), v.toDouble());
    }
    // QSaveFile writes to a temporary file and replaces the real one in commit(), so a failure
    // leaves the earlier file intact. commit() also reports errors of the write before it.
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcLocalPreferenceStore) << "cannot write store" << m_name << file.errorString();
        return false;
    }
    file.write(QJsonDocument(obj).toJson(QJsonDocument::Compact));
    if (!file.commit()) {
        qCWarning(lcLocalPreferenceStore) << "cannot write store" << m_name << file.errorString();
        return false;
    }
    return true;
}

} // namespace brivo
