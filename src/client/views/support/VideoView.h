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
class Timer;

/// A small movable window showing the own camera or a remote user's incoming public stream. The
/// QML side hands in the sink of its video surface; the view feeds it. It follows the stream
/// through restarts, and through a new stream of the same user after a cut; a stalled picture
/// shows as paused, and a publisher who left closes the window.
class VideoView : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(
        bool showCloseButton READ showCloseButton WRITE setShowCloseButton NOTIFY showCloseButtonChanged)
    Q_PROPERTY(int videoRotation READ videoRotation NOTIFY videoRotationChanged)
    Q_PROPERTY(QVideoSink* videoSink READ videoSink WRITE setVideoSink NOTIFY videoSinkChanged)
    Q_PROPERTY(bool hasSource READ hasSource NOTIFY sourceChanged)
    Q_PROPERTY(bool paused READ isPaused NOTIFY pausedChanged)
    Q_PROPERTY(bool left READ hasLeft NOTIFY leftChanged)
    Q_PROPERTY(bool ownCamera READ isOwnCamera NOTIFY sourceChanged)
    Q_PROPERTY(brivo::ChatClient* client READ clientObject NOTIFY clientChanged)
    Q_PROPERTY(bool speaking READ speaking NOTIFY speakingChanged)
    Q_PROPERTY(bool muted READ muted NOTIFY mutedChanged)
    Q_MOC_INCLUDE("chat/client/models/ChatClient.h")
public:
    static constexpr int kDefaultVideoWidth = 50;
    static constexpr int kDefaultVideoHeight = 50;
    /// How long a window waits for a publisher whose stream ended without his leaving.
    static constexpr int kReturnWaitMs = 10000;

    explicit VideoView(QObject* parent = nullptr);
    ~VideoView() override;

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    bool showCloseButton() const { return m_showCloseButton; }
    void setShowCloseButton(bool show);
    void setChatClient(const QSharedPointer<ChatClient>& client);
    QSharedPointer<ChatClient> chatClient() const { return m_client; }
    ChatClient* clientObject() const { return m_client.data(); }
    /// The local camera's preview, not a stream.
    bool isOwnCamera() const { return m_localSource != nullptr; }
    /// The shown user's voice is heard now (the ring of a tile).
    bool speaking() const;
    /// The shown user's sound is not heard: his microphone is off or paused here.
    bool muted() const;

    /// Shows the stream's current underlying stream.
    void setNetStream(RemoteMediaNetStream* stream);
    /// Shows a local source that feeds sinks itself (the own camera's preview); null detaches.
    void setLocalSource(QObject* source, std::function<void(QVideoSink*)> attach,
                        std::function<void(QVideoSink*)> detach);
    bool hasSource() const;
    /// The underlying stream shown now (none for the own camera).
    IncomingStream* shownStream() const;
    /// The stream is said to play but no picture comes.
    bool isPaused() const;
    /// The publisher's stream ended; the window closes unless he is back soon.
    bool hasLeft() const { return m_left; }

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
    void pausedChanged();
    void leftChanged();
    void clientChanged();
    void speakingChanged();
    void mutedChanged();

private:
    void attach();
    void detach();
    void followStream();
    void onRemoteDisposed();
    void lookForReturn();
    void setLeft(bool left);

    QString m_title = QStringLiteral("VideoView");
    bool m_showCloseButton = true;
    QSharedPointer<ChatClient> m_client;
    QPointer<RemoteMediaNetStream> m_remote;
    QPointer<IncomingStream> m_stream;
    Timer* m_returnWait = nullptr;
    int m_waitedMs = 0;
    bool m_left = false;
    QPointer<QObject> m_localSource;
    std::function<void(QVideoSink*)> m_attachLocal, m_detachLocal;
    QPointer<QVideoSink> m_sink;
    int m_rotation = 90;
    bool m_followOrientation = true;
};

} // namespace brivo
