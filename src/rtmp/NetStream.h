#pragma once

#include "NetStatus.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <functional>

namespace brivo::rtmp {

class NetConnection;
struct Message;
struct Command;

/// A media stream on a connection. createStream is sent at construction (held until the
/// connection is up); publish/play/pause/buffer requests made before the stream id arrives are
/// sent once it does. Status codes come from the server ("NetStream.Publish.Start",
/// "NetStream.Play.Start", "NetStream.Play.Reset", "NetStream.Play.Stop",
/// "NetStream.Play.PublishNotify", "NetStream.Play.UnpublishNotify", "NetStream.Pause.Notify",
/// "NetStream.Unpause.Notify", failures such as "NetStream.Publish.BadName").
class NetStream : public QObject {
    Q_OBJECT
public:
    explicit NetStream(NetConnection* connection, QObject* parent = nullptr);
    ~NetStream() override;

    /// Publishes under name; type "live", "record" or "append".
    void publish(const QString& name, const QString& type = QStringLiteral("live"));
    void play(const QString& name);
    /// true pauses, false resumes.
    void pause(bool paused);
    /// closeStream then deleteStream; the object sends nothing afterwards.
    void close();
    /// Play-ahead buffer in milliseconds, sent as SetBufferLength.
    void setBufferTime(quint32 ms);
    quint32 bufferTime() const { return m_bufferTime; }
    /// false stops the server sending that kind of media to this player.
    void receiveAudio(bool on);
    void receiveVideo(bool on);

    /// Media out; ts in milliseconds, payload an FLV tag body.
    void sendAudio(quint32 ts, const QByteArray& payload);
    void sendVideo(quint32 ts, const QByteArray& payload);
    /// An AMF0 data body such as "@setDataFrame", "onMetaData", {...}.
    void sendData(quint32 ts, const QByteArray& payload);

    /// Latest audio/video timestamp received, in seconds.
    double time() const { return m_lastTimestamp / 1000.0; }
    quint32 streamId() const { return m_streamId; }
    bool isClosed() const { return m_closed; }
    NetConnection* connection() const { return m_connection; }

signals:
    void netStatus(const brivo::rtmp::NetStatus& status);
    void audioReceived(quint32 ts, const QByteArray& payload);
    void videoReceived(quint32 ts, const QByteArray& payload);
    /// The AMF0 body of a data message (e.g. "onMetaData" and its array).
    void dataReceived(quint32 ts, const QByteArray& payload);
    /// The server gave us a stream id.
    void ready();

private:
    friend class NetConnection;
    void onCreated(const amf::Value& result);
    void onMessage(const Message& m);
    void onStatusCommand(const Command& c);
    void onConnectionClosed();
    void whenReady(std::function<void()> action);
    void sendCommand(const QString& name, const amf::ValueList& args);
    void sendMedia(quint8 type, quint32 csid, quint32 ts, const QByteArray& payload);

    QPointer<NetConnection> m_connection;
    quint32 m_streamId = 0;
    quint32 m_bufferTime = 0;
    bool m_bufferTimeSet = false;
    bool m_closed = false;
    bool m_creating = false;
    quint32 m_lastTimestamp = 0;
    QList<std::function<void()>> m_waiting;
};

} // namespace brivo::rtmp
