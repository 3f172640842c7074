#pragma once

#include <QAbstractItemModel>
#include <QObject>
#include <QPointer>

namespace brivo {

/// Base of the user-list screens: a title and the list model the rows are drawn from.
class UserListScreen : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QAbstractItemModel* userList READ userList NOTIFY userListChanged)
    Q_PROPERTY(QString rowType READ rowType CONSTANT)
public:
    using QObject::QObject;
    virtual QString title() const = 0;
    /// The row kind's type: "normal", "buddy", "blocked"; empty for avatar tiles.
    virtual QString rowType() const = 0;
    QAbstractItemModel* userList() const { return m_model; }

signals:
    void userListChanged();

protected:
    void setModel(QAbstractItemModel* model);

private:
    QPointer<QAbstractItemModel> m_model;
};

/// "Users Online": the current room's members, following room switches.
class UserListView : public UserListScreen {
    Q_OBJECT
public:
    explicit UserListView(QObject* parent = nullptr);
    QString title() const override { return QStringLiteral("Users Online"); }
    QString rowType() const override { return QStringLiteral("normal"); }
};

/// "Your Buddies".
class BuddyListView : public UserListScreen {
    Q_OBJECT
public:
    explicit BuddyListView(QObject* parent = nullptr);
    QString title() const override { return QStringLiteral("Your Buddies"); }
    QString rowType() const override { return QStringLiteral("buddy"); }
};

/// "Blocked".
class BlockListView : public UserListScreen {
    Q_OBJECT
public:
    explicit BlockListView(QObject* parent = nullptr);
    QString title() const override { return QStringLiteral("Blocked"); }
    QString rowType() const override { return QStringLiteral("blocked"); }
};

/// "Avatars": the current room's members as tiles; choosing one raises "userSelected" and
/// clears the choice so the same tile can be chosen again.
class AvatarsView : public UserListScreen {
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
