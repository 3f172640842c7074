/*
 * Wraps a group record whose map stays the store for id, name, colour and image: getters convert
 * from it on each call, and setters write into it before signalling. The two permission objects
 * are instead built from the record on first request and cached.
 */
#include "chat/client/ChatGroup.h"

#include "chat/client/managers/GroupsManager.h"
#include "util/ImageUtils.h"
#include "util/VariantUtil.h"

namespace brivo {

ChatGroup::ChatGroup(const QVariantMap& record, QObject* parent)
    : QObject(parent)
    , m_record(record) {}

qint32 ChatGroup::id() const {
    return VariantUtil::toInt(m_record.value(QStringLiteral("id")));
}

QString ChatGroup::name() const {
    return VariantUtil::toString(m_record.value(QStringLiteral("name")));
}

quint32 ChatGroup::color() const {
    const QVariant v = m_record.value(QStringLiteral("color"));
    if (v.typeId() != QMetaType::QString)
        return quint32(VariantUtil::toInt64(v)) & 0xFFFFFFu;
    QString s = v.toString().trimmed();
    // With the prefix cut, "#00ff00", "0x00ff00" and "ff00" all give 65280; text that still fails
    // to parse, empty included, gives 0.
    if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) || s.startsWith(QLatin1Char('#')))
        s = s.mid(s.startsWith(QLatin1Char('#')) ? 1 : 2);
    bool ok = false;
    const quint64 c = s.toULongLong(&ok, 16);
    return ok ? quint32(c & 0xFFFFFFu) : 0;
}

void ChatGroup::setColor(quint32 color) {
    // An absent colour also reads as 0, so the contains test lets a first 0 be stored and
    // signalled.
    if (m_record.contains(QStringLiteral("color")) && this->color() == color)
        return;
    m_record.insert(QStringLiteral("color"), QString::number(color, 16));
    emit colorChanged();
}

QString ChatGroup::image() const {
    return VariantUtil::toString(m_record.value(QStringLiteral("image")));
}

void ChatGroup::setImage(const QString& image) {
    m_record.insert(QStringLiteral("image"), image);
    // Raised even when the name is unchanged; hasAvatar is notified by this signal too.
    emit chatGroupImageChanged();
    emit smallAvatarUrlChanged();
}

QString ChatGroup::smallAvatarUrl() const {
    const QString img = image();
    return img.isEmpty() ? QString() : ImageUtils::getSmallImageUrl(img);
}

Permissions* ChatGroup::permissions() {
    // Connecting inside this branch keeps it to one connection however often the getter runs.
    if (!m_permissions) {
        m_permissions =
            new Permissions(VariantUtil::toInt(m_record.value(QStringLiteral("permissions"))), this);
        // Sorted user lists rank by the value.
        connect(m_permissions, &Permissions::valueChanged, this, [] { GroupsManager::bumpRankEpoch(); });
    }
    return m_permissions;
}

TabsPermissions* ChatGroup::tabsPermissions() {
    if (!m_tabsPermissions)
        m_tabsPermissions =
            new TabsPermissions(VariantUtil::toInt(m_record.value(QStringLiteral("tabs_permissions"))), this);
    return m_tabsPermissions;
}

} // namespace brivo
