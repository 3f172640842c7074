#pragma once

#include "Command.h"
#include "Session.h"
#include "Transport.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace brivo::rtmp {

class IoThread;
struct LinkState;

/// A server connection's transport as its own thread sees it: the Session itself when the
/// connection runs on this thread, or a proxy for a Session on an I/O thread. Either way the
/// calls and signals are Session's; a close or abort asked for here is reported at once.
class SessionLink : public QObject {
    Q_OBJECT
public:
    /// Takes the connected socket descriptor, carried as transport says; io null runs the
    /// session on this thread.
    SessionLink(quint64 id, qintptr descriptor, IoThread* io, const SessionConfig& config,
                const Transport& transport = {}, QObject* parent = nullptr);
    ~SessionLink() override;

    quint64 id() const { return m_id; }
    void start();
    void send(const Message& m);
    void sendCommand(const Command& c, amf::Encoding encoding, quint32 streamId = 0);
    void sendUserControl(quint16 event, quint32 value);
    void sendWindowAckSize(quint32 window);
    void sendPeerBandwidth(quint32 window, quint8 limitType);
    void close(const QString& reason);
    void abort(const QString& reason);

    quint64 bytesReceived() const;
    qint64 pendingWriteBytes() const;

signals:
    void established();
    void dataReceived();
    void messageReceived(const brivo::rtmp::Message& message);
    void closed(const QString& reason);

private:
    friend class IoThread;
    /// From the I/O thread, in the order it sent them.
    void onRemoteMessage(const Message& m);
    void onRemoteClosed(const QString& reason);
    void endLocally(const QString& reason, bool abort);
    /// Runs onLocal on the session of this thread, or hands op to the I/O thread.
    template <typename F, typename Op>
    void perform(F&& onLocal, Op&& op);

    quint64 m_id;
    IoThread* m_io;
    QPointer<Session> m_local;
    std::shared_ptr<LinkState> m_state;
    bool m_closed = false;
};

} // namespace brivo::rtmp
