#pragma once

#include "chat/client/models/Smiley.h"
#include "util/MessageMarkup.h"
#include "util/Singleton.h"

#include <QAbstractListModel>
#include <QList>
#include <QVariantList>

namespace brivo {

/// The smilies the server defines, in the order received; a list model for the smiley palette.
class SmiliesManager : public QAbstractListModel, public Singleton<SmiliesManager> {
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY smiliesChanged)
public:
    enum Role { TextRole = Qt::UserRole + 1, ImageUrlRole };

    /// Replaces the list with one smiley per record, in the records' order.
    void setSmileys(const QVariantList& records);
    QList<Smiley> smilies() const { return m_smilies; }
    /// Puts every smiley picture's address into the shared image cache (an address already
    /// there keeps its image; smilies without a picture are skipped).
    void registerImages() const;
    /// Each code whose picture the shared image cache holds, with that picture's address: the
    /// only pictures a message can show.
    SmileyPictures pictures() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void smiliesChanged();

private:
    friend class Singleton<SmiliesManager>;
    SmiliesManager() = default;
    QList<Smiley> m_smilies;
};

} // namespace brivo
