#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace brivo::media {
class RemoteMediaPlayer;
}

namespace brivo {

class CommandConnection;

/// One played media stream on the command connection: what an incoming stream asks of the
/// underlying stream. RtmpIncomingStream plays over RTMP and decodes; tests install a factory
/// making streams without sockets.
class IncomingStream : public QObject {
    Q_OBJECT
public:
    using Factory = std::function<IncomingStream*(CommandConnection* connection, QObject* parent)>;

    using QObject::QObject;

    /// Opens a stream on the connection (play-ahead buffer 0); null when it has no RTMP side.
    static IncomingStream* create(CommandConnection* connection, QObject* parent);
    /// How streams are made; an empty factory restores RTMP.
    static void setFactory(Factory factory);

    virtual void play(const QString& name) = 0;
    /// true pauses, false resumes.
    virtual void pause(bool paused) = 0;
    virtual void close() = 0;
    /// Media time reached, in seconds (the latest audio or video timestamp).
    virtual double time() const = 0;
    /// The latest picture's time, in seconds: what a frozen picture stops.
    virtual double videoTime() const { return time(); }
    /// Sound off or on for this player only; pictures go on either way.
    virtual void setAudioMuted(bool muted) { (void)muted; }
    /// The decoding and display side (null for streams that do not decode).
    virtual media::RemoteMediaPlayer* player() const { return nullptr; }

signals:
    /// A status code of the stream from the server ("NetStream.Play.Start", ...).
    void netStatus(const QString& code);
};

} // namespace brivo
