/*
 * Keeps the session values and the server's options table, and signals observable values only on a
 * real change. The notifying setters compare, store, then emit. The option readers all fetch
 * through option(), so a missing table and a missing key look alike to them, and they differ in
 * how they convert the value.
 */
#include "chat/client/Options.h"

#include "preloader/Config.h"
#include "util/VariantUtil.h"

#include <memory>

namespace brivo {

Options::Options()
    : m_serverAddress(Config::DEFAULT_SERVER_ADDRESS)
    , m_realtimeRed5(Config::DEFAULT_RED5_ADDRESS) {}

void Options::setDefaultFontSize(qint32 size) {
    if (m_defaultFontSize == size)
        return;
    // Stored before the signal, so a slot that reads the getter sees the new size.
    m_defaultFontSize = size;
    emit defaultFontSizeChanged();
}

void Options::setLocalNickname(const QString& nickname) {
    if (m_localNickname == nickname)
        return;
    m_localNickname = nickname;
    emit localNicknameChanged();
}

void Options::setServerAddress(const QString& address) {
    if (m_serverAddress == address)
        return;
    m_serverAddress = address;
    emit serverAddressChanged();
}

void Options::setAllOptions(const QVariant& options) {
    // Only a table is a table; anything else leaves the options absent.
    const QVariant next = options.typeId() == QMetaType::QVariantMap ? options : QVariant();
    // A table that counts as the same ends here, so it does not reapply the two switches below if
    // they were set otherwise meanwhile.
    if (VariantUtil::isSame(next, m_allOptions))
        return;
    m_allOptions = next;
    // The site's display switches of the user rows travel in the table.
    const QVariantMap table = next.toMap();
    // A key missing from the table leaves its switch as it was, so dropping the table does not
    // turn it off.
    if (table.contains(QStringLiteral("show_mood_status")))
        setShowMoodStatus(VariantUtil::isOne(table.value(QStringLiteral("show_mood_status"))));
    if (table.contains(QStringLiteral("show_mood_status_time")))
        setShowMoodStatusTime(VariantUtil::isOne(table.value(QStringLiteral("show_mood_status_time"))));
    emit allOptionsChanged();
}

void Options::setIsMuted(bool muted) {
    if (m_isMuted == muted)
        return;
    m_isMuted = muted;
    emit isMutedChanged();
}

void Options::setShowMoodStatus(bool on) {
    if (m_showMoodStatus == on)
        return;
    m_showMoodStatus = on;
    emit showMoodStatusChanged();
}

void Options::setShowMoodStatusTime(bool on) {
    if (m_showMoodStatusTime == on)
        return;
    m_showMoodStatusTime = on;
    emit showMoodStatusTimeChanged();
}

QVariant Options::option(const QString& key) const {
    if (m_allOptions.typeId() != QMetaType::QVariantMap)
        return {};
    return m_allOptions.toMap().value(key);
}

bool Options::optionIsOne(const QString& key) const {
    return VariantUtil::isOne(option(key));
}

bool Options::optionFlag(const QString& key) const {
    const QVariant v = option(key);
    // A real boolean is answered directly; other values go by number or text, so "TRUE" is on
    // while "yes" and "0" are off.
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    return VariantUtil::isOne(v) ||
           VariantUtil::toString(v).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

bool Options::optionIsTrue(const QString& key) const {
    return VariantUtil::isTruthy(option(key));
}

qint32 Options::optionInt(const QString& key, qint32 fallback) const {
    return VariantUtil::toInt(option(key), fallback);
}

} // namespace brivo
