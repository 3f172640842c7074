#pragma once

#include "views/settings/RecordListForm.h"

namespace brivo {

/// User management ("Users"): searches accounts by name ("DataService.searchClients"), moves the
/// selected one into a group ("DataService.setChatClientGroup") or deletes him
/// ("DataService.deleteChatClient"). The server allows each only over groups the user rules.
class UsersView : public brivo::RecordListForm { // qualified for the QML type registrar
    Q_OBJECT
    Q_PROPERTY(QString TIuser MEMBER m_search NOTIFY searchChanged)
    /// The group names to move a user into.
    Q_PROPERTY(QStringList groupNames READ groupNames NOTIFY groupNamesChanged)
public:
    explicit UsersView(QObject* parent = nullptr);
    QStringList groupNames() const;
    void setSearch(const QString& text);

    Q_INVOKABLE void search();
    Q_INVOKABLE void moveSelectedTo(const QString& groupName);
    Q_INVOKABLE void deleteSelected();

signals:
    void searchChanged();
    void groupNamesChanged();

private:
    QString m_search;
};

} // namespace brivo
