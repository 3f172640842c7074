#pragma once

#include "mediastream/streams/OutgoingStream.h"
#include "rtmp/NetConnection.h"
#include "rtmp/NetStream.h"

#include <QPointer>

namespace brivo::media {
class MediaPublisher;
}

namespace brivo {

/// An outgoing stream over RTMP: the attached devices are encoded and sent once the server lets the
/// stream publish. The video codec follows the site option "video_codec" ("h264", else Sorenson).
class RtmpOutgoingStream : public OutgoingStream {
    Q_OBJECT
public:
    RtmpOutgoingStream(rtmp::NetConnection* connection, QObject* parent = nullptr);
    ~RtmpOutgoingStream() override;

    void attachCamera(media::Camera* camera) override;
    void attachMicrophone(media::Microphone* microphone) override;
    void publish(const QString& name, const QString& type) override;
    void close() override;

    media::MediaPublisher* publisher() const { return m_publisher; }

private:
    QPointer<rtmp::NetStream> m_stream;
    media::MediaPublisher* m_publisher;
};

} // namespace brivo
