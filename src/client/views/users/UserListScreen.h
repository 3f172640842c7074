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

} // namespace brivo
