#include "server/web/RequestGuard.h"

#include "server/web/WebLog.h"

#include <QTcpSocket>
#include <memory>

namespace brivo::server {

namespace {

// Per-connection framing state: where the next bytes belong.
struct Framing {
    bool inBody = false;
    bool rejected = false;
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
// Returns -1 for a malformed length, -2 for a chunked body.
qint64 declaredLength(const QByteArray& header) {
    qint64 length = 0;
    bool seenLength = false;
    const QList<QByteArray> lines = header.split('\n');
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const int colon = line.indexOf(':');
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

} // namespace

void RequestGuard::incomingConnection(qintptr socketDescriptor) {
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        return;
    }
    auto framing = std::make_shared<Framing>();
    // Connected before the HTTP server's own handler, so it sees each chunk first.
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, framing] {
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
                chunk.remove(0, take);
                if (f.bodyLeft == 0)
                    f.inBody = false;
                continue;
            }
            const qsizetype before = f.header.size();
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
            f.header.clear();
            if (length == -2)
                return reject(socket, f, "411 Length Required");
            if (length < 0)
                return reject(socket, f, "400 Bad Request");
            if (length > m_maxBodyBytes)
                return reject(socket, f, "413 Payload Too Large");
            f.inBody = length > 0;
            f.bodyLeft = length;
        }
    });
    addPendingConnection(socket);
}

} // namespace brivo::server
