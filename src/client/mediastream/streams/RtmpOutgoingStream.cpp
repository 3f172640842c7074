/*
 * Sends the attached camera and microphone over one RTMP stream. Devices go to the publisher as
 * soon as they are attached, but the publisher gets the NetStream only when the server confirms
 * the publication. close() undoes both and ends the object's use, because it no longer hears the
 * status that would connect the publisher again.
 */
#include "mediastream/streams/RtmpOutgoingStream.h"

#include "chat/client/Options.h"
#include "chat/client/managers/CommandConnection.h"
#include "media/MediaPublisher.h"
#include "mediastream/PublishCodecs.h"

namespace brivo {

namespace {
OutgoingStream::Factory& factory() {
    static OutgoingStream::Factory f;
    return f;
}
} // namespace

OutgoingStream* OutgoingStream::create(CommandConnection* connection, QObject* parent) {
    if (factory())
        return factory()(connection, parent);
    rtmp::NetConnection* rtmp = connection ? connection->rtmpConnection() : nullptr;
    return rtmp ? new RtmpOutgoingStream(rtmp, parent) : nullptr;
}

void OutgoingStream::setFactory(Factory f) {
    factory() = std::move(f);
}

RtmpOutgoingStream::RtmpOutgoingStream(rtmp::NetConnection* connection, QObject* parent)
    : OutgoingStream(parent)
    , m_stream(new rtmp::NetStream(connection, this))
    , m_publisher(new media::MediaPublisher(this)) {
    m_stream->setBufferTime(0);
    // The option is read once, here, so a change of codec reaches only streams made later.
    m_publisher->setVideoCodec(PublishCodecs::video(*Options::getInstance()));
    connect(m_stream, &rtmp::NetStream::netStatus, this, [this](const rtmp::NetStatus& status) {
        // Connected before netStatus is passed on, so listeners to the start find the publisher
        // already sending to the stream.
        if (status.code == QLatin1String("NetStream.Publish.Start"))
            m_publisher->setStream(m_stream);
        emit netStatus(status.code);
    });
}

RtmpOutgoingStream::~RtmpOutgoingStream() {
    close();
}

void RtmpOutgoingStream::attachCamera(media::Camera* camera) {
    m_publisher->attachCamera(camera);
}

void RtmpOutgoingStream::attachMicrophone(media::Microphone* microphone) {
    m_publisher->attachMicrophone(microphone);
}

void RtmpOutgoingStream::publish(const QString& name, const QString& type) {
    if (m_stream)
        m_stream->publish(name, type);
}

void RtmpOutgoingStream::close() {
    // The publisher loses the stream first, so nothing more is sent through it while the devices
    // are detached and the stream closes.
    m_publisher->setStream(nullptr);
    m_publisher->attachCamera(nullptr);
    m_publisher->attachMicrophone(nullptr);
    if (m_stream) {
        m_stream->disconnect(this);
        m_stream->close();
    }
}

} // namespace brivo
