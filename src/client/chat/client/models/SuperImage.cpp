/*
 * Sorts a source into a kind and, for clips and server streams, runs the playback behind it.
 * setSource() drops the old content, classifies the new and starts playing if sinks are attached.
 * A clip is fetched whole, loaded and kept, while a stream is opened on the current command
 * connection and reopened on each new one. The sink list drives both: the first sink starts
 * playback, the last one removed stops it, and attachSinks() hands sinks to a player that appears
 * later.
 */
#include "chat/client/models/SuperImage.h"

#include "ClientLog.h"
#include "chat/client/managers/CommandConnection.h"
#include "chat/client/managers/Red5CommandNetConnectionManager.h"
#include "chat/client/models/ImageContainer.h"
#include "media/FlvClipPlayer.h"
#include "mediastream/streams/IncomingStream.h"
#include "util/PathUtils.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>
#include <QVideoSink>

namespace brivo {

SuperImage::SuperImage(QObject* parent)
    : QObject(parent) {}

SuperImage::SuperImage(const QVariant& source, qreal width, qreal height, QObject* parent)
    : QObject(parent)
    , m_width(width)
    , m_height(height) {
    setSource(source);
}

SuperImage::~SuperImage() {
    clearContent();
}

void SuperImage::setSource(const QVariant& source) {
    clearContent();
    m_source = source;
    classify();
    emit sourceChanged();
    // Sinks outlive a source change, so no new addVideoSink() call comes to start the new content.
    if (!m_sinks.isEmpty())
        startPlaying();
}

void SuperImage::setSize(qreal w, qreal h) {
    if (w == m_width && h == m_height)
        return;
    m_width = w;
    m_height = h;
    emit sizeChanged();
}

void SuperImage::classify() {
    m_kind = Kind::None;
    if (m_source.metaType().flags() & QMetaType::PointerToQObject) {
        QObject* object = m_source.value<QObject*>();
        if (qobject_cast<ImageContainer*>(object))
            m_kind = Kind::Container;
        else if (object && object->inherits("QQuickItem"))
            m_kind = Kind::Component;
        if (m_kind != Kind::None)
            m_item = object;
        // A null pointer or an object of another class stays Kind::None and is not tried as an
        // address.
        return;
    }
    if (m_source.typeId() == QMetaType::QUrl)
        m_address = m_source.toUrl().toString(); // a request for an address
    else if (m_source.typeId() == QMetaType::QString)
        m_address = m_source.toString();
    if (m_address.isEmpty())
        return;
    if (m_address.startsWith(QLatin1String("rtmp://")) || m_address.startsWith(QLatin1String("rtmps://"))) {
        // Only the stream's name counts: it plays on the command connection, wherever that goes.
        m_kind = Kind::Stream;
        // An address ending in "/live/cam7" gives "cam7.flv"; the suffix is added before the name
        // is cut out.
        m_streamName = PathUtils::getFileName(m_address + QStringLiteral(".flv"));
    } else if (PathUtils::getFileExt(m_address).compare(QLatin1String("flv"), Qt::CaseInsensitive) == 0) {
        m_kind = Kind::Video;
    } else {
        m_kind = Kind::Picture;
    }
}

void SuperImage::clearContent() {
    stopPlaying();
    delete std::exchange(m_clip, nullptr);
    m_clipFailed = false;
    m_kind = Kind::None;
    m_address.clear();
    m_streamName.clear();
    m_item = nullptr;
}

void SuperImage::addVideoSink(QVideoSink* sink) {
    if (!sink || m_sinks.contains(sink))
        return;
    m_sinks.append(sink);
    // Without a player yet, the sink just waits in the list until attachSinks() runs.
    if (auto* p = player())
        p->addVideoSink(sink);
    if (m_sinks.size() == 1)
        startPlaying();
}

void SuperImage::removeVideoSink(QVideoSink* sink) {
    m_sinks.removeAll(sink);
    // Sinks destroyed elsewhere have become null entries; left in, they would keep the list from
    // emptying and the playback from stopping.
    m_sinks.removeAll(nullptr);
    if (auto* p = player())
        p->removeVideoSink(sink);
    if (m_sinks.isEmpty())
        stopPlaying();
}

media::RemoteMediaPlayer* SuperImage::player() const {
    if (m_clip)
        return m_clip->player();
    return m_stream ? m_stream->player() : nullptr;
}

void SuperImage::attachSinks() {
    if (auto* p = player())
        for (const QPointer<QVideoSink>& sink : std::as_const(m_sinks))
            p->addVideoSink(sink);
}

void SuperImage::startPlaying() {
    if (m_kind == Kind::Video) {
        if (m_clip)
            m_clip->start();
        else if (!m_reply && !m_clipFailed)
            fetchClip();
    } else if (m_kind == Kind::Stream) {
        // A stream lost with its connection starts again on the next one.
        if (!m_reconnect)
            m_reconnect = connect(Red5CommandNetConnectionManager::getInstance(),
                                  &Red5CommandNetConnectionManager::connected, this, &SuperImage::playStream);
        playStream();
    }
}

void SuperImage::stopPlaying() {
    if (m_reply) {
        // abort() emits finished at once, so the connections go first; otherwise onClipFetched()
        // would run and mark a merely stopped clip as failed.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    // The clip is stopped but kept, so the next first sink restarts it without another fetch;
    // clearContent() is what deletes it.
    if (m_clip)
        m_clip->stop();
    disconnect(std::exchange(m_reconnect, {})); // never made anew here: this may run at exit
    if (IncomingStream* stream = std::exchange(m_stream, nullptr)) {
        stream->disconnect(this);
        stream->close();
        stream->deleteLater();
    }
}

void SuperImage::fetchClip() {
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    // The address goes whole, query included: the query is what makes a new recording load anew.
    m_reply = m_network->get(QNetworkRequest(QUrl(m_address)));
    // `total` is -1 when the server sends no length, so the bytes received are checked too. A clip
    // of exactly 33554432 bytes passes, and one byte more aborts, which leads straight into
    // onClipFetched().
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        if (received > kMaxClipBytes || total > kMaxClipBytes)
            m_reply->abort();
    });
    connect(m_reply, &QNetworkReply::finished, this, &SuperImage::onClipFetched);
}

void SuperImage::onClipFetched() {
    QNetworkReply* reply = std::exchange(m_reply, nullptr);
    if (!reply)
        return;
    // Deletion is deferred because this slot runs inside the reply's own finished signal.
    reply->deleteLater();
    QString reason;
    // Owned locally until it has loaded, so the failure path frees it and m_clip never holds an
    // unloaded clip.
    auto clip = std::make_unique<media::FlvClipPlayer>();
    if (reply->error() != QNetworkReply::NoError)
        reason = reply->error() == QNetworkReply::OperationCanceledError // only the size limit aborts it
                     ? QStringLiteral("larger than %1 bytes").arg(kMaxClipBytes)
                     : reply->errorString();
    else
        clip->load(reply->readAll(), &reason);
    if (!clip->isLoaded()) {
        m_clipFailed = true; // not fetched again for this source
        qCWarning(lcSuperImage).noquote() << "video not shown: " + m_address + ": " + reason;
        emit failed(reason);
        return;
    }
    m_clip = clip.release();
    m_clip->setParent(this);
    attachSinks();
    if (!m_sinks.isEmpty())
        m_clip->start();
}

// Runs from startPlaying() and again on every connected signal, so it first closes the stream left
// from the earlier connection. With no live connection it returns with m_stream null, and the next
// connected signal tries again.
void SuperImage::playStream() {
    if (m_kind != Kind::Stream || m_sinks.isEmpty())
        return;
    if (IncomingStream* old = std::exchange(m_stream, nullptr)) {
        old->disconnect(this);
        old->close();
        old->deleteLater();
    }
    CommandConnection* connection = Red5CommandNetConnectionManager::getInstance()->currentConnection();
    if (!connection || !connection->isConnected())
        return;
    m_stream = IncomingStream::create(connection, this);
    if (!m_stream)
        return;
    connect(m_stream, &IncomingStream::netStatus, this, [this](const QString& code) {
        if (code == QLatin1String("NetStream.Play.Stop") && m_stream)
            m_stream->play(m_streamName); // from the start again, so it loops
    });
    // Sinks are attached before play() so that they are in place for the first frame.
    attachSinks();
    m_stream->play(m_streamName);
}

} // namespace brivo
