#pragma once

#include <QObject>
#include <QVariant>

namespace brivo {

/// The picture component the model hands out inside its image containers: a source (an address,
/// a container or none) at a size. The screens draw it; loading is theirs.
class SuperImage : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariant source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY sizeChanged)
    Q_PROPERTY(qreal height READ height WRITE setHeight NOTIFY sizeChanged)
public:
    explicit SuperImage(QObject* parent = nullptr)
        : QObject(parent) {}
    SuperImage(const QVariant& source, qreal width, qreal height, QObject* parent = nullptr)
        : QObject(parent)
        , m_source(source)
        , m_width(width)
        , m_height(height) {}

    QVariant source() const { return m_source; }
    /// Replaces the whole content with the new source.
    void setSource(const QVariant& source) {
        m_source = source;
        emit sourceChanged();
    }
    qreal width() const { return m_width; }
    qreal height() const { return m_height; }
    void setWidth(qreal w) { setSize(w, m_height); }
    void setHeight(qreal h) { setSize(m_width, h); }
    void setSize(qreal w, qreal h) {
        if (w == m_width && h == m_height)
            return;
        m_width = w;
        m_height = h;
        emit sizeChanged();
    }

signals:
    void sourceChanged();
    void sizeChanged();

private:
    QVariant m_source;
    qreal m_width = 0;
    qreal m_height = 0;
};

} // namespace brivo
