#pragma once

#include "views/settings/RecordListForm.h"

namespace brivo {

/// The moderation log ("LogsView"), newest first, a page of 50 at a time.
class LogsView : public brivo::RecordListForm { // qualified for the QML type registrar
    Q_OBJECT
    Q_PROPERTY(int page READ page NOTIFY pageChanged)
public:
    using RecordListForm::RecordListForm;
    int page() const { return m_page; }
    Q_INVOKABLE void load(int page = 0);
    Q_INVOKABLE void newer() { load(qMax(0, m_page - 1)); }
    Q_INVOKABLE void older() { load(m_page + 1); }
    static QString describe(const QVariantMap& entry);

signals:
    void pageChanged();

private:
    int m_page = 0;
};

} // namespace brivo
