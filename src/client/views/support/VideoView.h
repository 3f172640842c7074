#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <functional>

#include <QVideoSink>

namespace brivo {

class ChatClient;
class IncomingStream;
class RemoteMediaNetStream;

/// A small movable window showing the own camera or a remote user's incoming public stream. The
/// QML side hands in the sink of its video surface; the view feeds it. Only the underlying
/// stream of the moment setNetStream was called is shown: later restarts are not followed.
class VideoView : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(
        bool showCloseButton READ showCloseButton WRITE setShowCloseButton NOTIFY showCloseButtonChanged)
    Q_PROPERTY(int videoRotation READ videoRotation NOTIFY videoRotationChanged)
    Q_PROPERTY(QVideoSink* videoSink READ videoSink WRITE setVideoSink NOTIFY videoSinkChanged)
    Q_PROPERTY(bool hasSource READ hasSource NOTIFY sourceChanged)
public:
    static constexpr int kDefaultVideoWidth = 50;
    static constexpr int kDefaultVideoHeight = 50;

    explicit VideoView(QObject* parent = nullptr);
    ~VideoView() override;

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    bool showCloseButton() const { return m_showCloseButton; }
    void setShowCloseButton(bool show);
    void setChatClient(const QSharedPointer<ChatClient>& client) { m_client = client; }
    QSharedPointer<ChatClient> chatClient() const { return m_client; }

    /// Shows the stream's current underlying stream.
    void setNetStream(RemoteMediaNetStream* stream);
    /// Shows a local source that feeds sinks itself (the own camera's preview); null detaches.
    void setLocalSource(QObject* source, std::function<void(QVideoSink*)> attach,
                        std::function<void(QVideoSink*)> detach);
    bool hasSource() const;

    QVideoSink* videoSink() const { return m_sink; }
    void setVideoSink(QVideoSink* sink);

    /// 0 degrees when the device lies on its side (landscape), 90 in every other orientation.
    int videoRotation() const { return m_rotation; }
    /// Qt::ScreenOrientation of the device, from the screen; ignored once closed.
    Q_INVOKABLE void setDeviceOrientation(int orientation);
    /// How far to shift the view so its centre follows the pointer at `pointer` (view coordinates).
    Q_INVOKABLE QPointF moveOffset(const QPointF& pointer, qreal width, qreal height) const;
    /// The close button or the label: asks for the view to be taken off the screen.
    Q_INVOKABLE void close();

signals:
    void titleChanged();
    void showCloseButtonChanged();
    void videoRotationChanged();
    void videoSinkChanged();
    void sourceChanged();

private:
    void attach();
    void detach();

    QString m_title = QStringLiteral("VideoView");
    bool m_showCloseButton = true;
    QSharedPointer<ChatClient> m_client;
    QPointer<IncomingStream> m_stream;
    QPointer<QObject> m_localSource;
    std::function<void(QVideoSink*)> m_attachLocal, m_detachLocal;
    QPointer<QVideoSink> m_sink;
    int m_rotation = 90;
    bool m_followOrientation = true;
};

} // namespace brivo
