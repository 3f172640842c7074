/*
 * Builds an HTTP/1.1 request by hand, writes it to a fresh socket and parses the answer as bytes
 * arrive. The constructor wires the socket signals and sends; readyRead and disconnected lead to
 * take(), which works on everything collected so far, and finish() marks the end and hangs up.
 * Nothing moves unless the event loop runs, so callers wait() before they read the status, headers
 * or body.
 */
#include "HttpExchange.h"

#include "TestSupport.h"

namespace brivo::test {

HttpExchange::HttpExchange(const QByteArray& method, const QUrl& url, const QByteArray& body,
                           const Headers& headers) {
    QByteArray target = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (target.isEmpty())
        target = "/";
    QByteArray request = method + ' ' + target + " HTTP/1.1\r\n";
    request += "Host: " + url.host().toLatin1() + ':' +
               QByteArray::number(url.port(url.scheme() == QLatin1String("https") ? 443 : 80)) + "\r\n";
    request += "Connection: close\r\n";
    for (const auto& h : headers)
        request += h.first + ": " + h.second + "\r\n";
    if (!body.isEmpty() || method == "POST")
        request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    request += "\r\n" + body;
    QObject::connect(&m_socket, &QTcpSocket::readyRead, this, [this] { take(); });
    // An answer with neither chunks nor a length ends only with this close. take() goes first
    // because it parses nothing once m_finished is set.
    QObject::connect(&m_socket, &QTcpSocket::disconnected, this, [this] {
        take();
        finish();
    });
    // RemoteHostClosedError is passed over because disconnected follows it and still takes the
    // last bytes. A refused connection has no such follow-up; it ends the wait here with status 0.
    QObject::connect(&m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        if (e != QAbstractSocket::RemoteHostClosedError)
            finish();
    });
    if (url.scheme() == QLatin1String("https"))
        m_socket.connectToHostEncrypted(url.host(), quint16(url.port(443)));
    else
        m_socket.connectToHost(url.host(), quint16(url.port(80)));
    // The socket holds these bytes until the connection, or for https the handshake, is done.
    m_socket.write(request);
}

bool HttpExchange::wait(int timeoutMs) {
    return waitFor([this] { return m_finished; }, timeoutMs);
}

QByteArray HttpExchange::header(const QByteArray& name) const {
    for (const auto& h : m_headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

void HttpExchange::take() {
    m_in += m_socket.readAll();
    if (m_finished)
        return;
    const qsizetype headEnd = m_in.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    if (m_status == 0) {
        const QList<QByteArray> lines = m_in.left(headEnd).split('\n');
        const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
        m_status = statusLine.value(1).toInt();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                m_headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
        }
    }
    const QByteArray rest = m_in.mid(headEnd + 4);
    if (header("Transfer-Encoding").toLower() == "chunked") {
        QByteArray body;
        qsizetype pos = 0;
        // Chunks are decoded from the start on each call, and m_body is set only once the last one
        // is in. For "5\r\nhello\r\n0\r\n\r\n" the first chunk needs 1 + 2 + 5 + 2 = 10 bytes, the
        // next starts at 10, and its size 0 ends the loop.
        for (;;) {
            const qsizetype lineEnd = rest.indexOf("\r\n", pos);
            if (lineEnd < 0)
                return;
            bool ok = false;
            const qsizetype size =
                rest.mid(pos, lineEnd - pos).split(';').value(0).trimmed().toLongLong(&ok, 16);
            if (!ok || rest.size() < lineEnd + 2 + size + 2)
                return;
            if (size == 0)
                break;
            body += rest.mid(lineEnd + 2, size);
            pos = lineEnd + 2 + size + 2;
        }
        m_body = body;
        finish();
        return;
    }
    bool hasLength = false;
    const qsizetype length = header("Content-Length").toLongLong(&hasLength);
    // Without a usable length the body grows until the close; with one, bytes beyond it are cut
    // off.
    m_body = rest;
    if (hasLength && rest.size() >= length) {
        m_body = rest.left(length);
        finish();
    }
}

void HttpExchange::finish() {
    if (m_finished)
        return;
    // Set before disconnectFromHost(), which can emit disconnected at once and come back through
    // take() and finish().
    m_finished = true;
    m_socket.disconnectFromHost();
}

QPair<QByteArray, QByteArray> HttpExchange::formWithFile(const QByteArray& field, const QByteArray& fileName,
                                                         const QByteArray& type, const QByteArray& bytes) {
    const QByteArray boundary = "brivo-test-boundary-7f3a";
    // The line break before the closing boundary belongs to the delimiter, not to the file. The
    // file's bytes must not contain the boundary.
    QByteArray body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + field +
                      "\"; filename=\"" + fileName + "\"\r\nContent-Type: " + type + "\r\n\r\n" + bytes +
                      "\r\n--" + boundary + "--\r\n";
    return {body, "multipart/form-data; boundary=" + boundary};
}

} // namespace brivo::test
