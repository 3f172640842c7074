#pragma once

#include "views/users/UserListScreen.h"

namespace brivo {

/// "Blocked".
class BlockListView : public UserListScreen {
    Q_OBJECT
public:
    explicit BlockListView(QObject* parent = nullptr);
    QString title() const override { return QStringLiteral("Blocked"); }
    QString rowType() const override { return QStringLiteral("blocked"); }
};

} // namespace brivo
