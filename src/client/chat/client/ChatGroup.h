#pragma once

#include "chat/client/Permissions.h"
#include "chat/client/TabsPermissions.h"

#include <QObject>
#include <QVariantMap>

namespace brivo {

/// One user group, built from a group record ("id", "name", "color", "image", "permissions",
/// "tabs_permissions"). Its two bit sets are built on first request and then kept.
class ChatGroup : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint32 id READ id CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(quint32 color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(QString image READ image WRITE setImage NOTIFY chatGroupImageChanged)
    Q_PROPERTY(bool hasAvatar READ hasAvatar NOTIFY chatGroupImageChanged)
    Q_PROPERTY(QString smallAvatarUrl READ smallAvatarUrl NOTIFY smallAvatarUrlChanged)
    Q_PROPERTY(brivo::Permissions* permissions READ permissions CONSTANT)
    Q_PROPERTY(brivo::TabsPermissions* tabsPermissions READ tabsPermissions CONSTANT)
public:
    explicit ChatGroup(const QVariantMap& record = {}, QObject* parent = nullptr);

    qint32 id() const;
    QString name() const;
    QString toString() const { return name(); }
    /// "color" read as hexadecimal RRGGBB (leading zeros may be missing); 0 when absent or unreadable.
    quint32 color() const;
    /// Stores the colour back as lower-case hexadecimal text.
    void setColor(quint32 color);
    QString image() const;
    /// Stores the file name; raises chatGroupImageChanged and smallAvatarUrlChanged.
    void setImage(const QString& image);
    bool hasAvatar() const { return !image().isEmpty(); }
    /// The small variant's address of the icon, or a null string without icon.
    QString smallAvatarUrl() const;
    Permissions* permissions();
    TabsPermissions* tabsPermissions();
    QVariantMap record() const { return m_record; }

signals:
    void colorChanged();
    void chatGroupImageChanged();
    void smallAvatarUrlChanged();

private:
    QVariantMap m_record;
    Permissions* m_permissions = nullptr;
    TabsPermissions* m_tabsPermissions = nullptr;
};

} // namespace brivo
