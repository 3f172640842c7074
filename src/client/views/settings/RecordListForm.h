#pragma once

#include <QObject>
#include <QVariantList>

namespace brivo {

/// A settings screen that shows a list of records the server answers (bans, found users, log
/// entries, smilies) with one selected entry and a status line.
class RecordListForm : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList records READ records NOTIFY recordsChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE setSelectedIndex NOTIFY selectedIndexChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
public:
    using QObject::QObject;
    QVariantList records() const { return m_records; }
    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);
    QVariantMap selected() const { return m_records.value(m_selected).toMap(); }
    QString status() const { return m_status; }

signals:
    void recordsChanged();
    void selectedIndexChanged();
    void statusChanged();

protected:
    void setRecords(const QVariantList& records);
    void setStatus(const QString& status);

private:
    QVariantList m_records;
    int m_selected = -1;
    QString m_status;
};

} // namespace brivo
