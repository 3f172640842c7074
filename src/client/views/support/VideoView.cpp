/*
 * Feeds one video sink from either a remote user's stream or a local source, and keeps that link
 * right while the stream, the source or the sink changes. attach() and detach() act on the current
 * members, so a change of stream or sink detaches first, then stores the new value and attaches
 * again. When a remote stream is disposed, the view either asks to be closed or polls for a new
 * stream of the same user until a time limit. Closing is only a request to the registry, whose
 * listeners take the view off the screen.
 */
#include "views/support/VideoView.h"

#include "chat/client/models/ChatClient.h"
#include "chat/client/models/StreamControl.h"
#include "media/RemoteMediaPlayer.h"
#include "mediastream/streams/IncomingStream.h"
#include "mediastream/streams/RemoteMediaNetStream.h"
#include "util/TimeSource.h"
#include "views/support/RemoteVideoManager.h"

#include <QVideoSink>

namespace brivo {

VideoView::VideoView(QObject* parent)
    : QObject(parent) {}

// Takes the sink back from the player or local source, which may go on running after the view is
// gone.
VideoView::~VideoView() {
    detach();
}

void VideoView::setTitle(const QString& title) {
    if (title == m_title)
        return;
    m_title = title;
    emit titleChanged();
}

void VideoView::setShowCloseButton(bool show) {
    if (show == m_showCloseButton)
        return;
    m_showCloseButton = show;
    emit showCloseButtonChanged();
}

void VideoView::setChatClient(const QSharedPointer<ChatClient>& client) {
    if (client == m_client)
        return;
    // Without this, the previous user's speaking and audio changes would still be reported as the
    // new one's.
    if (m_client)
        m_client->disconnect(this);
    m_client = client;
    if (client) {
        connect(client.data(), &ChatClient::speakingChanged, this, &VideoView::speakingChanged);
        connect(client.data(), &ChatClient::chatClientAudioChanged, this, &VideoView::mutedChanged);
        connect(client.data(), &ChatClient::chatClientIsPausedChanged, this, &VideoView::mutedChanged);
    }
    emit clientChanged();
    emit speakingChanged();
    emit mutedChanged();
}

bool VideoView::speaking() const {
    return m_client && m_client->speaking();
}

bool VideoView::muted() const {
    // Without a client the answer is false, so a view with no known user does not show as muted.
    return m_client && (!m_client->audio() || m_client->isPaused());
}

bool VideoView::hasSource() const {
    return m_stream || m_localSource;
}

IncomingStream* VideoView::shownStream() const {
    return m_stream;
}

bool VideoView::isPaused() const {
    return m_remote && m_remote->isStalled();
}

void VideoView::setNetStream(RemoteMediaNetStream* stream) {
    // Taken before the switch, so that pausedChanged is raised only when the new stream differs
    // from the old in this.
    const bool wasPaused = isPaused();
    if (m_remote)
        m_remote->disconnect(this);
    m_remote = stream;
    m_localSource = nullptr;
    if (stream) {
        if (!m_client)
            m_client = stream->chatClient();
        // Restarts (a stall, a new name after a reconnection) open a new underlying stream.
        connect(stream, &RemoteMediaNetStream::netStreamChanged, this, &VideoView::followStream);
        connect(stream, &RemoteMediaNetStream::stalledChanged, this, &VideoView::pausedChanged);
        connect(stream, &RemoteMediaNetStream::disposed, this, &VideoView::onRemoteDisposed);
    }
    // netStreamChanged reports later changes only, so the stream already open is picked up here.
    followStream();
    if (wasPaused != isPaused())
        emit pausedChanged();
}

void VideoView::followStream() {
    IncomingStream* now = m_remote ? m_remote->netStream() : nullptr;
    // An unchanged live stream needs nothing. When both are null but a remote is set, the old
    // stream may have been destroyed and cleared its pointer, so the code goes on and raises
    // sourceChanged.
    if (now == m_stream && (now || !m_remote))
        return;
    // Has to run while m_stream is still the old stream, whose player holds the sink.
    detach();
    m_stream = now;
    attach();
    emit sourceChanged();
}

void VideoView::onRemoteDisposed() {
    // A user who has departed is not waited for; after other endings the view stays and polls.
    if (m_remote && m_remote->isDeparted()) {
        setLeft(true);
        close();
        return;
    }
    // A cut connection ends his stream too; a new one of his comes with his return.
    setLeft(true);
    if (!m_returnWait) {
        m_returnWait = TimeSource::instance()->createTimer(this);
        m_returnWait->setInterval(250);
        connect(m_returnWait, &Timer::timeout, this, &VideoView::lookForReturn);
    }
    // The timer is kept for later cuts, so the count restarts to give each cut the full wait.
    m_waitedMs = 0;
    m_returnWait->start();
}

// Runs every 250 ms. The stream is looked for before the time is added, so the 40th tick, which
// reaches 10000 ms, still gets its look before the view closes.
void VideoView::lookForReturn() {
    StreamControl* streams = StreamControl::instance();
    if (streams && m_client && streams->isPublicRemoteStreamCreated(m_client)) {
        if (auto* back = dynamic_cast<RemoteMediaNetStream*>(streams->getPublicRemoteMediaStream(m_client))) {
            m_returnWait->stop();
            setNetStream(back);
            // Cleared after the new stream is set, so listeners to leftChanged already find it in
            // place.
            setLeft(false);
            return;
        }
    }
    m_waitedMs += m_returnWait->interval();
    if (m_waitedMs >= kReturnWaitMs) {
        m_returnWait->stop();
        close();
    }
}

void VideoView::setLeft(bool left) {
    if (left == m_left)
        return;
    m_left = left;
    emit leftChanged();
}

void VideoView::setLocalSource(QObject* source, std::function<void(QVideoSink*)> attachSink,
                               std::function<void(QVideoSink*)> detachSink) {
    // Uses the old detach callback, so it must come before the callbacks are replaced.
    detach();
    if (m_remote)
        m_remote->disconnect(this);
    m_remote = nullptr;
    m_stream = nullptr;
    m_localSource = source;
    m_attachLocal = source ? std::move(attachSink) : nullptr;
    m_detachLocal = source ? std::move(detachSink) : nullptr;
    attach();
    emit sourceChanged();
}

void VideoView::setVideoSink(QVideoSink* sink) {
    if (sink == m_sink)
        return;
    // The old sink must be removed before m_sink is overwritten, or it would go on receiving
    // frames.
    detach();
    m_sink = sink;
    attach();
    emit videoSinkChanged();
}

// Does nothing until a sink is set; setVideoSink() calls it again then. A remote stream with a
// player takes precedence over a local source.
void VideoView::attach() {
    if (!m_sink)
        return;
    if (m_stream && m_stream->player())
        m_stream->player()->addVideoSink(m_sink);
    else if (m_localSource && m_attachLocal)
        m_attachLocal(m_sink);
}

// Mirrors the choice made in attach(), so the sink is removed from the same place it was added to.
void VideoView::detach() {
    if (!m_sink)
        return;
    if (m_stream && m_stream->player())
        m_stream->player()->removeVideoSink(m_sink);
    else if (m_localSource && m_detachLocal)
        m_detachLocal(m_sink);
}

void VideoView::setDeviceOrientation(int orientation) {
    if (!m_followOrientation)
        return;
    // Other values, Qt::PrimaryOrientation among them, count as upright and give 90.
    const bool landscape =
        orientation == Qt::LandscapeOrientation || orientation == Qt::InvertedLandscapeOrientation;
    const int rotation = landscape ? 0 : 90;
    if (rotation == m_rotation)
        return;
    m_rotation = rotation;
    emit videoRotationChanged();
}

// Measured from the centre: in a 50 x 50 view a pointer at (40, 10) gives (15, -15).
QPointF VideoView::moveOffset(const QPointF& pointer, qreal width, qreal height) const {
    return {pointer.x() - width / 2, pointer.y() - height / 2};
}

void VideoView::close() {
    // A wait still running would otherwise end in a second request for the same title.
    if (m_returnWait)
        m_returnWait->stop();
    m_followOrientation = false;
    RemoteVideoManager::getInstance()->requestRemoveVideo(m_title);
}

} // namespace brivo
