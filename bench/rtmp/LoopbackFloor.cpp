/*
 * Measures how long a plain TCP echo takes over loopback, as a baseline for the call round trips
 * of CodecBench. Both variants keep one ping in flight, time it until the same number of bytes has
 * come back, and hand the samples to summarise(). One uses blocking system calls with an echo
 * thread; the other uses Qt sockets, with the echo server in its own QThread and the client on a
 * local event loop. Failures are reported in the error field of the result.
 */
#include "LoopbackFloor.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace brivo::bench {

namespace {

// Leaves the result untouched when there are no samples, so calls stays 0. The mean and the
// percentiles are converted from ns to µs.
void summarise(std::vector<qint64>& samples, RoundTrip& out) {
    if (samples.empty())
        return;
    out.calls = int(samples.size());
    double sum = 0;
    for (qint64 s : samples)
        sum += double(s);
    out.meanUs = sum / double(samples.size()) / 1000.0;
    auto at = [&](double p) {
        // The index is cut to a whole number and kept inside the vector: 10 samples at 0.99 give
        // 9.9, so index 9, the largest.
        const size_t i = std::min(samples.size() - 1, size_t(p * double(samples.size())));
        std::nth_element(samples.begin(), samples.begin() + qsizetype(i), samples.end());
        return double(samples[i]) / 1000.0;
    };
    out.p50Us = at(0.50);
    out.p99Us = at(0.99);
}

// TCP may deliver a ping in several parts, so recv() is repeated until n bytes are in. A closed
// peer (0) or an error (negative) gives false, which is also how the echo thread learns that it is
// done.
bool readExactly(int fd, char* p, int n) {
    while (n > 0) {
        const ssize_t r = ::recv(fd, p, size_t(n), 0);
        if (r <= 0)
            return false;
        p += r;
        n -= int(r);
    }
    return true;
}

RoundTrip blockingPingPong(int pings, int bytes) {
    RoundTrip out;
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // The address has port 0, so the system picks a free one; getsockname() writes it back into
    // addr, which connect() uses below.
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        out.error = QStringLiteral("cannot listen");
        if (listener >= 0)
            ::close(listener);
        return out;
    }
    std::thread echo([listener, bytes] {
        const int fd = ::accept(listener, nullptr, nullptr);
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::vector<char> buf(static_cast<size_t>(bytes));
        while (fd >= 0 && readExactly(fd, buf.data(), bytes))
            ::send(fd, buf.data(), size_t(bytes), 0);
        if (fd >= 0)
            ::close(fd);
    });
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        std::vector<char> buf(size_t(bytes), 'p');
        std::vector<qint64> samples;
        samples.reserve(size_t(pings));
        QElapsedTimer t;
        for (int i = 0; i < pings; ++i) {
            t.start();
            // The echo is read back into the buffer that was sent, so the next ping carries the
            // same bytes without being filled again.
            if (::send(fd, buf.data(), size_t(bytes), 0) != bytes || !readExactly(fd, buf.data(), bytes)) {
                out.error = QStringLiteral("loopback failed");
                // Ends the run but keeps the samples taken so far for the summary.
                break;
            }
            samples.push_back(t.nsecsElapsed());
        }
        summarise(samples, out);
    } else {
        out.error = QStringLiteral("cannot connect");
    }
    ::close(fd);
    // After a run, closing the client socket makes the echo thread's read return false, which ends
    // its loop. The join therefore has to come after that close.
    echo.join();
    ::close(listener);
    return out;
}

RoundTrip qtPingPong(int pings, int bytes) {
    RoundTrip out;
    QThread thread;
    thread.start();
    QObject context;
    context.moveToThread(&thread);
    QTcpServer* server = nullptr;
    quint16 port = 0;
    // Runs in the server thread and waits for it, so the server and its sockets belong to that
    // thread and port is settled when this returns.
    QMetaObject::invokeMethod(
        &context,
        [&] {
            server = new QTcpServer();
            QObject::connect(server, &QTcpServer::newConnection, server, [server] {
                // One newConnection signal can stand for several waiting connections, so the queue
                // is emptied.
                while (QTcpSocket* s = server->nextPendingConnection()) {
                    s->setParent(server);
                    // Echoes whatever has arrived without regard to ping boundaries; the client
                    // does the counting.
                    QObject::connect(s, &QTcpSocket::readyRead, s, [s] { s->write(s->readAll()); });
                }
            });
            if (server->listen(QHostAddress::LocalHost, 0))
                port = server->serverPort();
        },
        Qt::BlockingQueuedConnection);
    if (port != 0) {
        QTcpSocket socket;
        socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        const QByteArray ping(bytes, 'p');
        std::vector<qint64> samples;
        samples.reserve(size_t(pings));
        QEventLoop loop;
        QElapsedTimer t;
        qint64 got = 0;
        int sent = 0;
        // Captures by reference, so the copy held by the connected signal and the direct calls
        // below share the same counters. With pings = 0 it quits as soon as the socket connects.
        auto next = [&] {
            if (sent == pings) {
                loop.quit();
                return;
            }
            ++sent;
            got = 0;
            t.start();
            socket.write(ping);
        };
        QObject::connect(&socket, &QTcpSocket::connected, &loop, next);
        QObject::connect(&socket, &QTcpSocket::readyRead, &loop, [&] {
            got += socket.readAll().size();
            // An answer may come in pieces: for 100 bytes arriving as 60 and 40, the sample is
            // taken at the second piece. No later ping can be mixed in, as the next one is sent
            // from here.
            if (got >= bytes) {
                samples.push_back(t.nsecsElapsed());
                next();
            }
        });
        QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, [&] {
            out.error = socket.errorString();
            loop.quit();
        });
        // Bounds the whole run, connecting included, so a lost answer cannot block the caller
        // forever.
        QTimer::singleShot(120000, &loop, [&] {
            out.error = QStringLiteral("timed out");
            loop.quit();
        });
        socket.connectToHost(QHostAddress::LocalHost, port);
        loop.exec();
        socket.close();
        summarise(samples, out);
    } else {
        out.error = QStringLiteral("server did not listen");
    }
    // The server must go while its thread still runs an event loop, so this comes before quit();
    // the accepted sockets are its children and are deleted with it.
    QMetaObject::invokeMethod(
        &context, [&] { delete server; }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
    return out;
}

} // namespace

RoundTrip measureLoopbackPingPong(int pings, int bytes, bool qt) {
    return qt ? qtPingPong(pings, bytes) : blockingPingPong(pings, bytes);
}

} // namespace brivo::bench
