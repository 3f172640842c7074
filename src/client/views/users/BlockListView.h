#pragma once

#include "views/users/UserListScreen.h"

namespace brivo {

/// "Blocked".
class BlockListView : public brivo::UserListScreen { // qualified for the QML type registrar
    Q_OBJECT
public:
    explicit BlockListView(QObject* parent = nullptr);
    QString title() const override { return QStringLiteral("Blocked"); }
    QString rowType() const override { return QStringLiteral("blocked"); }
};

} // namespace brivo
