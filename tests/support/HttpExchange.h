#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSslSocket>
#include <QUrl>

namespace brivo::test {

/// One HTTP/1.1 request over a connection of its own on this thread (TLS for https), and its
/// answer: the tests' web client. QNetworkAccessManager would do it on a thread of its own, whose hand-offs
/// ThreadSanitizer cannot see.
class HttpExchange : public QObject {
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    /// Sends at once; the answer comes in from the event loop.
    HttpExchange(const QByteArray& method, const QUrl& url, const QByteArray& body = {},
                 const Headers& headers = {});

    /// Runs the event loop until the whole answer is in, the connection closed or timeoutMs passed.
    bool wait(int timeoutMs = 10000);
    /// The whole answer is in, or the connection ended.
    bool isFinished() const { return m_finished; }
    /// 0 until a status line came.
    int status() const { return m_status; }
    QByteArray header(const QByteArray& name) const;
    QByteArray body() const { return m_body; }

    /// A multipart/form-data body with one file and the content type naming its boundary.
    static QPair<QByteArray, QByteArray> formWithFile(const QByteArray& field, const QByteArray& fileName,
                                                      const QByteArray& type, const QByteArray& bytes);

private:
    void take();
    void finish();

    QSslSocket m_socket; ///< encrypted for https, with the default TLS configuration
    QByteArray m_in;
    bool m_finished = false;
    int m_status = 0;
    Headers m_headers;
    QByteArray m_body;
};

} // namespace brivo::test
