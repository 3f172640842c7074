#pragma once

#include "views/users/UserListScreen.h"

namespace brivo {

/// "Avatars": the current room's members as tiles; choosing one raises "userSelected" and
/// clears the choice so the same tile can be chosen again.
class AvatarsView : public brivo::UserListScreen { // qualified for the QML type registrar
    Q_OBJECT
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE setSelectedIndex NOTIFY selectedIndexChanged)
public:
    explicit AvatarsView(QObject* parent = nullptr);
    QString title() const override { return QStringLiteral("Avatars"); }
    QString rowType() const override { return {}; }
    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);

signals:
    void selectedIndexChanged();

private:
    int m_selected = -1;
};

} // namespace brivo
