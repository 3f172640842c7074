#include "server/web/RequestGuard.h"

#include "server/web/WebLog.h"

#include "rtmp/AcceptLoop.h"

#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace brivo::server {

namespace {

// Per-connection framing state: where the next bytes belong.
struct Framing {
    bool inBody = false;
    bool rejected = false;
    bool closeAfterResponse = false; ///< the request asked for the connection to end
    qint64 bodyLeft = 0;
    QByteArray header; // the header block seen so far (bounded by kMaxHeaderBytes)
};

void reject(QTcpSocket* socket, Framing& f, const char* status) {
    f.rejected = true;
    qCInfo(lcRequestGuard) << "request refused:" << status;
    // Swallow what arrived so the HTTP parser never sees the oversized request.
    socket->readAll();
    socket->write(QByteArray("HTTP/1.1 ") + status + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    socket->disconnectFromHost();
}

// Reads Content-Length and Transfer-Encoding from a complete header block.
// Returns -1 for a malformed length or a folded line, -2 for a chunked body.
qint64 declaredLength(const QByteArray& header) {
    qint64 length = 0;
    bool seenLength = false;
    const QList<QByteArray> lines = header.split('\n');
    for (int i = 1; i < lines.size(); ++i) {
        // A line folded onto the one before (obs-fold) is a continuation to Qt's parser but a
        // field of its own to a reader that trims it: refused, so both frame requests alike.
        if (lines[i].startsWith(' ') || lines[i].startsWith('\t'))
            return -1;
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "transfer-encoding")
            return -2;
        if (name == "content-length") {
            bool ok = false;
            const qint64 value64 = value.toLongLong(&ok);
            // Two differing lengths would let the parser and this guard frame the stream apart.
            if (!ok || value64 < 0 || (seenLength && value64 != length))
                return -1;
            length = value64;
            seenLength = true;
        }
    }
    return length;
}

// Whether the connection ends after the response: "Connection: close", or HTTP/1.0 unless it
// asked to be kept alive.
bool wantsClose(const QByteArray& header) {
    const QByteArray requestLine = header.left(header.indexOf('\n')).trimmed();
    bool close = requestLine.endsWith("HTTP/1.0");
    const QList<QByteArray> lines = header.split('\n');
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed().toLower();
        if (!line.startsWith("connection:"))
            continue;
        const QByteArray value = line.mid(11).trimmed();
        if (value.contains("close"))
            close = true;
        else if (value.contains("keep-alive"))
            close = false;
    }
    return close;
}

// 0 or less: no time-out.
void arm(QTimer* timer, int ms) {
    if (ms > 0)
        timer->start(ms);
    else
        timer->stop();
}

void refuse(QTcpSocket* socket, const char* status) {
    socket->write(QByteArray("HTTP/1.1 ") + status + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    socket->disconnectFromHost();
}

} // namespace

RequestGuard::RequestGuard(QObject* parent)
    : QTcpServer(parent) {}

RequestGuard::~RequestGuard() = default;

bool RequestGuard::listen(const QHostAddress& address, quint16 port) {
    if (!QTcpServer::listen(address, port))
        return false;
    m_accept = std::make_unique<rtmp::AcceptLoop>(
        this, [this](qintptr d) { incomingConnection(d); },
        [](const QString& error) {
            qCWarning(lcRequestGuard).noquote() << "cannot accept connections:" << error << "(retrying)";
        },
        m_limits.acceptRetryMs);
    return true;
}

void RequestGuard::incomingConnection(qintptr socketDescriptor) {
    QTcpSocket* socket = m_secure ? new QSslSocket(this) : new QTcpSocket(this);
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        return;
    }
    if (auto* ssl = qobject_cast<QSslSocket*>(socket)) {
        ssl->setSslConfiguration(m_tls);
        ssl->startServerEncryption();
    }
    const QString address = socket->peerAddress().toString();
    if ((m_limits.maxConnections > 0 && m_open >= m_limits.maxConnections) ||
        (m_limits.perAddress > 0 && m_perAddress.value(address) >= m_limits.perAddress)) {
        // Told why, never handed to the HTTP server.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(1000, socket, [socket] { socket->abort(); });
        refuse(socket, "503 Service Unavailable");
        return;
    }
    ++m_open;
    ++m_perAddress[address];
    connect(socket, &QObject::destroyed, this, [this, address] {
        --m_open;
        if (auto it = m_perAddress.find(address); it != m_perAddress.end() && --*it <= 0)
            m_perAddress.erase(it);
    });
    // One timer per connection: the header block must come in time, and so must the next
    // request of a kept-alive connection.
    auto* timer = new QTimer(socket);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, socket, [socket] {
        qCInfo(lcRequestGuard) << "closing a slow or idle connection";
        socket->abort();
    });
    arm(timer, m_limits.headerTimeoutMs);
    auto framing = std::make_shared<Framing>();
    connect(socket, &QTcpSocket::bytesWritten, socket, [socket, framing, timer, this] {
        if (socket->bytesToWrite() > 0 || framing->inBody || !framing->header.isEmpty())
            return;
        if (framing->closeAfterResponse)
            socket->disconnectFromHost();
        else
            arm(timer, m_limits.idleTimeoutMs);
    });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // Connected before the HTTP server's own handler, so it sees each chunk first.
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, framing, timer] {
        Framing& f = *framing;
        if (f.rejected) {
            socket->readAll();
            return;
        }
        QByteArray chunk = socket->peek(socket->bytesAvailable());
        while (!chunk.isEmpty()) {
            if (f.inBody) {
                const qint64 take = qMin<qint64>(f.bodyLeft, chunk.size());
                f.bodyLeft -= take;
                arm(timer, m_limits.idleTimeoutMs); // a body keeps coming
                chunk.remove(0, take);
                if (f.bodyLeft == 0)
                    f.inBody = false;
                continue;
            }
            const qsizetype before = f.header.size();
            if (before == 0) // a new request: its header block has its own time
                arm(timer, m_limits.headerTimeoutMs);
            f.header.append(chunk.left(kMaxHeaderBytes + 4 - before));
            const qsizetype end = f.header.indexOf("\r\n\r\n");
            if (end < 0) {
                if (f.header.size() > kMaxHeaderBytes)
                    return reject(socket, f, "431 Request Header Fields Too Large");
                return; // the rest of the header block comes later
            }
            const qsizetype headerLength = end + 4;
            chunk.remove(0, headerLength - before);
            const qint64 length = declaredLength(f.header.left(headerLength));
            f.closeAfterResponse = wantsClose(f.header.left(headerLength));
            f.header.clear();
            if (length == -2)
                return reject(socket, f, "411 Length Required");
            if (length < 0)
                return reject(socket, f, "400 Bad Request");
            if (length > m_maxBodyBytes)
                return reject(socket, f, "413 Payload Too Large");
            f.inBody = length > 0;
            f.bodyLeft = length;
            arm(timer, m_limits.idleTimeoutMs); // the rest is the handler's and the body's time
        }
    });
    addPendingConnection(socket);
}

} // namespace brivo::server
