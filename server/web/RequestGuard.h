#pragma once

#include <QTcpServer>

class QTcpSocket;

namespace brivo::server {

/// The listening socket of the web server. It watches each connection's bytes before the HTTP parser
/// buffers them and cuts off requests that would grow without bound: a header block over
/// kMaxHeaderBytes (431), a body declared larger than maxBodyBytes (413), a body without a declared
/// length (411). Requests within the limits pass through untouched, pipelined ones included.
class RequestGuard : public QTcpServer {
    Q_OBJECT
public:
    static constexpr int kMaxHeaderBytes = 16 * 1024;

    explicit RequestGuard(QObject* parent = nullptr)
        : QTcpServer(parent) {}
    void setMaxBodyBytes(qint64 bytes) { m_maxBodyBytes = bytes; }
    qint64 maxBodyBytes() const { return m_maxBodyBytes; }

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    qint64 m_maxBodyBytes = 6 * 1024 * 1024;
};

} // namespace brivo::server
