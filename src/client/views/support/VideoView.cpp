/*
 * Feeds one picture source at a time, a remote stream or a local one, into the sink of the QML
 * surface. Source and sink may arrive in either order: each of their setters detaches the old
 * pair, swaps its part and attaches again, and both steps do nothing while there is no sink.
 * Sources and sink are held by QPointer, so a destroyed one reads as null.
 */
#include "views/support/VideoView.h"

#include "chat/client/managers/RemoteVideoManager.h"
#include "media/RemoteMediaPlayer.h"
#include "mediastream/streams/IncomingStream.h"
#include "mediastream/streams/RemoteMediaNetStream.h"

#include <QVideoSink>

namespace brivo {

VideoView::VideoView(QObject* parent)
    : QObject(parent) {}

VideoView::~VideoView() {
    // The player may outlive this view, so the sink is taken out of it first.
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

bool VideoView::hasSource() const {
    return m_stream || m_localSource;
}

void VideoView::setNetStream(RemoteMediaNetStream* stream) {
    // Runs before the members change, since detach() uses them to find who holds the sink.
    detach();
    m_localSource = nullptr;
    m_stream = stream ? stream->netStream() : nullptr;
    attach();
    emit sourceChanged();
}

void VideoView::setLocalSource(QObject* source, std::function<void(QVideoSink*)> attachSink,
                               std::function<void(QVideoSink*)> detachSink) {
    // Needs the old m_detachLocal, so it comes before the callbacks are replaced. A null source
    // drops both callbacks and whatever they captured.
    detach();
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
    detach();
    m_sink = sink;
    attach();
    emit videoSinkChanged();
}

void VideoView::attach() {
    if (!m_sink)
        return;
    if (m_stream && m_stream->player())
        m_stream->player()->addVideoSink(m_sink);
    else if (m_localSource && m_attachLocal)
        m_attachLocal(m_sink);
}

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
    const bool landscape =
        orientation == Qt::LandscapeOrientation || orientation == Qt::InvertedLandscapeOrientation;
    const int rotation = landscape ? 0 : 90;
    // Turning from one landscape side to the other keeps 0 degrees and raises no signal.
    if (rotation == m_rotation)
        return;
    m_rotation = rotation;
    emit videoRotationChanged();
}

QPointF VideoView::moveOffset(const QPointF& pointer, qreal width, qreal height) const {
    // The offset runs from the view's centre to the pointer: (40, 10) in a 50 by 50 view gives
    // (15, -15).
    return {pointer.x() - width / 2, pointer.y() - height / 2};
}

void VideoView::close() {
    // Nothing sets this back to true, so the rotation stays as it is from here on.
    m_followOrientation = false;
    RemoteVideoManager::getInstance()->requestRemoveVideo(m_title);
}

} // namespace brivo
