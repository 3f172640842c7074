#pragma once

#include "views/users/UserListScreen.h"

namespace brivo {

/// "Users Online": the current room's members, following room switches.
class UserListView : public brivo::UserListScreen { // qualified for the QML type registrar
    Q_OBJECT
public:
    explicit UserListView(QObject* parent = nullptr);
    QString title() const override { return QStringLiteral("Users Online"); }
    QString rowType() const override { return QStringLiteral("normal"); }
};

} // namespace brivo
