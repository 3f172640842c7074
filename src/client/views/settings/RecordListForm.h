#pragma once

#include "views/settings/SettingsScreen.h"

#include <QObject>
#include <QVariantList>

namespace brivo {

/// A settings screen that shows a list of records the server answers (bans, found users, log
/// entries, smilies) with one selected entry and a status line.
class RecordListForm : public brivo::SettingsScreen { // qualified for the QML type registrar
    Q_OBJECT
    Q_PROPERTY(QVariantList records READ records NOTIFY recordsChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE setSelectedIndex NOTIFY selectedIndexChanged)
public:
    using SettingsScreen::SettingsScreen;
    QVariantList records() const { return m_records; }
    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);
    QVariantMap selected() const { return m_records.value(m_selected).toMap(); }

signals:
    void recordsChanged();
    void selectedIndexChanged();

protected:
    void setRecords(const QVariantList& records);

private:
    QVariantList m_records;
    int m_selected = -1;
};

} // namespace brivo
