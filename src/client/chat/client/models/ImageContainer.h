#pragma once

#include "chat/client/models/SuperImage.h"

#include <QObject>
#include <QSharedPointer>

namespace brivo {

/// A container the client model keeps for one avatar or group icon for its whole life; views
/// keep showing it while its content (one SuperImage or nothing) is replaced. A filling
/// container takes the size it is given and passes it to its image.
class ImageContainer : public QObject {
    Q_OBJECT
    Q_PROPERTY(brivo::SuperImage* content READ content NOTIFY contentChanged)
    Q_PROPERTY(bool fills READ fills CONSTANT)
    Q_PROPERTY(qreal width READ width NOTIFY sizeChanged)
    Q_PROPERTY(qreal height READ height NOTIFY sizeChanged)
public:
    explicit ImageContainer(bool fills = false, QObject* parent = nullptr)
        : QObject(parent)
        , m_fills(fills) {}

    SuperImage* content() const { return m_content.data(); }
    bool isEmpty() const { return !m_content; }
    /// Puts `image` alone into the container (null empties it).
    void setContent(const QSharedPointer<SuperImage>& image) {
        if (m_content == image)
            return;
        m_content = image;
        if (m_content && m_fills)
            m_content->setSize(m_width, m_height);
        emit contentChanged();
    }
    void clear() { setContent({}); }
    bool fills() const { return m_fills; }
    qreal width() const { return m_width; }
    qreal height() const { return m_height; }
    /// The size the view gives the container; a filling one passes it on to its image.
    Q_INVOKABLE void resize(qreal width, qreal height) {
        if (width == m_width && height == m_height)
            return;
        m_width = width;
        m_height = height;
        if (m_content && m_fills)
            m_content->setSize(width, height);
        emit sizeChanged();
    }

signals:
    void contentChanged();
    void sizeChanged();

private:
    QSharedPointer<SuperImage> m_content;
    bool m_fills = false;
    qreal m_width = 0;
    qreal m_height = 0;
};

} // namespace brivo
