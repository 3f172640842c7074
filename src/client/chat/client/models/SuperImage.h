#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>

class QNetworkAccessManager;
class QNetworkReply;
class QVideoSink;

namespace brivo::media {
class FlvClipPlayer;
class RemoteMediaPlayer;
} // namespace brivo::media

namespace brivo {

class IncomingStream;

/// The picture of an address whose kind only the address tells: a still or animated picture, an
/// FLV clip shown looped and silent, or a stream of the chat server played on the command
/// connection and started again whenever it stops. The model hands it out inside its image
/// containers; the screens draw it by its kind and attach their video sinks for the moving
/// kinds, which play only while a sink is attached.
class SuperImage : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariant source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(Kind kind READ kind NOTIFY sourceChanged)
    Q_PROPERTY(QString address READ address NOTIFY sourceChanged)
    Q_PROPERTY(QObject* item READ item NOTIFY sourceChanged)
    Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY sizeChanged)
    Q_PROPERTY(qreal height READ height WRITE setHeight NOTIFY sizeChanged)
public:
    enum class Kind {
        None,      ///< nothing shown
        Container, ///< an image container, shown whole (`item`)
        Component, ///< a picture component of the screens, shown whole (`item`)
        Picture,   ///< a still or animated picture at `address`
        Video,     ///< an FLV clip at `address`, looped without sound
        Stream,    ///< a stream of the chat server, named `streamName`
    };
    Q_ENUM(Kind)

    /// A clip larger than this is not fetched.
    static constexpr qint64 kMaxClipBytes = 32 * 1024 * 1024;

    explicit SuperImage(QObject* parent = nullptr);
    SuperImage(const QVariant& source, qreal width, qreal height, QObject* parent = nullptr);
    ~SuperImage() override;

    QVariant source() const { return m_source; }
    /// Replaces the whole content with that of the new source.
    void setSource(const QVariant& source);
    Kind kind() const { return m_kind; }
    QString address() const { return m_address; }
    QObject* item() const { return m_item; }
    /// For an "rtmp://" or "rtmps://" address: its last path part with ".flv".
    QString streamName() const { return m_streamName; }

    qreal width() const { return m_width; }
    qreal height() const { return m_height; }
    void setWidth(qreal w) { setSize(w, m_height); }
    void setHeight(qreal h) { setSize(m_width, h); }
    void setSize(qreal w, qreal h);

    /// A screen showing a moving kind attaches its sink; the first one starts the playing, the
    /// last one removed stops it.
    Q_INVOKABLE void addVideoSink(QVideoSink* sink);
    Q_INVOKABLE void removeVideoSink(QVideoSink* sink);
    /// The decoding side of the clip or stream (null before it plays).
    media::RemoteMediaPlayer* player() const;
    media::FlvClipPlayer* clip() const { return m_clip; }
    IncomingStream* stream() const { return m_stream; }

signals:
    void sourceChanged();
    void sizeChanged();
    /// The clip could not be fetched or read; nothing is shown.
    void failed(const QString& reason);

private:
    void clearContent();
    void classify();
    void startPlaying();
    void stopPlaying();
    void fetchClip();
    void onClipFetched();
    void playStream();
    void attachSinks();

    QVariant m_source;
    Kind m_kind = Kind::None;
    QString m_address;
    QString m_streamName;
    QPointer<QObject> m_item;
    qreal m_width = 0;
    qreal m_height = 0;

    QList<QPointer<QVideoSink>> m_sinks;
    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    media::FlvClipPlayer* m_clip = nullptr;
    IncomingStream* m_stream = nullptr;
    QMetaObject::Connection m_reconnect;
    bool m_clipFailed = false;
};

} // namespace brivo
