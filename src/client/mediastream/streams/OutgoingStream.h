#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace brivo::media {
class Camera;
class Microphone;
} // namespace brivo::media

namespace brivo {

class CommandConnection;

/// One published media stream on the command connection: what an outgoing stream asks of the
/// underlying stream. RtmpOutgoingStream encodes and sends over RTMP; tests install a factory making
/// streams without sockets.
class OutgoingStream : public QObject {
    Q_OBJECT
public:
    using Factory = std::function<OutgoingStream*(CommandConnection* connection, QObject* parent)>;

    using QObject::QObject;

    /// Opens a stream on the connection (play-ahead buffer 0); null when it has no RTMP side.
    static OutgoingStream* create(CommandConnection* connection, QObject* parent);
    /// How streams are made; an empty factory restores RTMP.
    static void setFactory(Factory factory);

    /// None detaches.
    virtual void attachCamera(media::Camera* camera) = 0;
    virtual void attachMicrophone(media::Microphone* microphone) = 0;
    virtual void publish(const QString& name, const QString& type) = 0;
    virtual void close() = 0;

signals:
    /// A status code of the stream from the server ("NetStream.Publish.Start", ...).
    void netStatus(const QString& code);
};

} // namespace brivo
