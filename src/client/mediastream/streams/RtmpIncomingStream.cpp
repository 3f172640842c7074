/*
 * Receives one stream over RTMP and hands its sound and pictures to a player. create() picks the
 * installed factory or RTMP; the constructor then wires the NetStream's media signals straight to
 * the player and passes its status codes on as netStatus. Both objects are children of the stream,
 * so they still exist when the destructor calls close().
 */
#include "mediastream/streams/RtmpIncomingStream.h"
#include "chat/client/managers/CommandConnection.h"

#include "media/AudioMixer.h"
#include "media/RemoteMediaPlayer.h"
#include "rtmp/NetStream.h"

namespace brivo {

namespace {
IncomingStream::Factory& factory() {
    static IncomingStream::Factory f;
    return f;
}
} // namespace

IncomingStream* IncomingStream::create(CommandConnection* connection, QObject* parent) {
    // An installed factory is asked before the connection is looked at, so it also receives a null
    // connection.
    if (factory())
        return factory()(connection, parent);
    rtmp::NetConnection* rtmp = connection ? connection->rtmpConnection() : nullptr;
    return rtmp ? new RtmpIncomingStream(rtmp, parent) : nullptr;
}

void IncomingStream::setFactory(Factory f) {
    factory() = std::move(f);
}

RtmpIncomingStream::RtmpIncomingStream(rtmp::NetConnection* connection, QObject* parent,
                                       media::AudioMixer* mixer)
    : IncomingStream(parent)
    , m_stream(new rtmp::NetStream(connection, this))
    , m_player(new media::RemoteMediaPlayer(mixer ? mixer : media::AudioMixer::instance(), this)) {
    m_stream->setBufferTime(0);
    connect(m_stream, &rtmp::NetStream::netStatus, this,
            [this](const rtmp::NetStatus& status) { emit netStatus(status.code); });
    connect(m_stream, &rtmp::NetStream::audioReceived, m_player, &media::RemoteMediaPlayer::pushAudio);
    connect(m_stream, &rtmp::NetStream::videoReceived, m_player, &media::RemoteMediaPlayer::pushVideo);
    // Feeds videoTime(), which turns milliseconds into seconds: a timestamp of 1500 reads as 1.5.
    // Before the first picture it is 0.
    connect(m_stream, &rtmp::NetStream::videoReceived, this,
            [this](quint32 ts, const QByteArray&) { m_lastVideoMs = ts; });
}

RtmpIncomingStream::~RtmpIncomingStream() {
    close();
}

void RtmpIncomingStream::play(const QString& name) {
    if (m_stream)
        m_stream->play(name);
}

void RtmpIncomingStream::pause(bool paused) {
    if (m_stream)
        m_stream->pause(paused);
}

void RtmpIncomingStream::setAudioMuted(bool muted) {
    m_player->setAudioMuted(muted);
    if (m_stream)
        m_stream->receiveAudio(!muted); // and the server need not send it
}

void RtmpIncomingStream::close() {
    // The destructor closes again after an explicit close(); the test keeps the NetStream from
    // being closed twice.
    if (m_stream && !m_stream->isClosed())
        m_stream->close();
}

double RtmpIncomingStream::time() const {
    return m_stream ? m_stream->time() : 0.0;
}

} // namespace brivo
