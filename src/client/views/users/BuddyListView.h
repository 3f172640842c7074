#pragma once

#include "views/users/UserListScreen.h"

namespace brivo {

/// "Your Buddies".
class BuddyListView : public brivo::UserListScreen { // qualified for the QML type registrar
    Q_OBJECT
public:
    explicit BuddyListView(QObject* parent = nullptr);
    QString title() const override { return QStringLiteral("Your Buddies"); }
    QString rowType() const override { return QStringLiteral("buddy"); }
};

} // namespace brivo
