/*
 * Holds a list of records and one selected index, which setRecords() resets because the same
 * position may hold another record in the new list.
 */
#include "views/settings/RecordListForm.h"

namespace brivo {

void RecordListForm::setSelectedIndex(int index) {
    // -1 is accepted and clears the selection.
    if (index < -1 || index >= m_records.size() || index == m_selected)
        return;
    m_selected = index;
    emit selectedIndexChanged();
}

void RecordListForm::setRecords(const QVariantList& records) {
    m_records = records;
    emit recordsChanged();
    if (m_selected >= m_records.size() || m_selected >= 0) {
        m_selected = -1;
        emit selectedIndexChanged();
    }
}

} // namespace brivo
