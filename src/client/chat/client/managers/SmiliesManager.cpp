/*
 * Serves the smilies as a flat list model and ties them to the shared image cache:
 * registerImages() enters their addresses, and pictures() reads back the codes whose cached image
 * is a picture by then.
 */
#include "chat/client/managers/SmiliesManager.h"

#include "chat/client/LocalCache.h"
#include "chat/client/models/SuperImage.h"

#include <QUrl>

namespace brivo {

void SmiliesManager::setSmileys(const QVariantList& records) {
    // The reset spans the clearing and the refill, so attached views discard their old indexes and
    // never read a half-built list.
    beginResetModel();
    m_smilies.clear();
    for (const QVariant& record : records)
        m_smilies.append(Smiley(record));
    endResetModel();
    emit smiliesChanged();
}

void SmiliesManager::registerImages() const {
    auto* cache = LocalCache::getInstance();
    for (const Smiley& s : m_smilies) {
        const QString url = s.imageUrl();
        if (url.isEmpty() || cache->getImageByUrl(url))
            continue;
        auto image = QSharedPointer<SuperImage>::create();
        image->setSource(QUrl(url));
        cache->addImage(url, image);
    }
}

SmileyPictures SmiliesManager::pictures() const {
    SmileyPictures out;
    auto* cache = LocalCache::getInstance();
    for (const Smiley& s : m_smilies) {
        // The cast yields null both for an address without an image and for an image of another
        // class, so either is left out.
        const auto* image = qobject_cast<SuperImage*>(cache->getImageByUrl(s.imageUrl()).data());
        if (!s.text().isEmpty() && image && image->kind() == SuperImage::Kind::Picture)
            out.pictures.append({s.text(), image->address()});
    }
    return out;
}

int SmiliesManager::rowCount(const QModelIndex& parent) const {
    // Rows have no children, so a valid parent gives 0.
    return parent.isValid() ? 0 : int(m_smilies.size());
}

QVariant SmiliesManager::data(const QModelIndex& index, int role) const {
    // Rejects rows out of range and indexes of other models before m_smilies is indexed.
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
