#include "chat/client/managers/SmiliesManager.h"

namespace brivo {

SmiliesManager* SmiliesManager::getInstance() {
    static SmiliesManager* instance = new SmiliesManager(); // lives to the end of the process
    return instance;
}

void SmiliesManager::setSmileys(const QVariantList& records) {
    beginResetModel();
    m_smilies.clear();
    for (const QVariant& record : records)
        m_smilies.append(Smiley(record));
    endResetModel();
    emit smiliesChanged();
}

int SmiliesManager::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_smilies.size());
}

QVariant SmiliesManager::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Smiley& s = m_smilies[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case TextRole:
        return s.text();
    case ImageUrlRole:
        return s.imageUrl();
    default:
        return {};
    }
}

QHash<int, QByteArray> SmiliesManager::roleNames() const {
    return {{TextRole, "text"}, {ImageUrlRole, "imageUrl"}};
}

} // namespace brivo
