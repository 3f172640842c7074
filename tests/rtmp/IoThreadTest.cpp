// Connections whose sockets live on an I/O thread, driven through their links.
#include "rtmp/IoThread.h"
#include "rtmp/Handshake.h"
#include "rtmp/SessionLink.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace brivo::rtmp;
using brivo::test::waitFor;

namespace {

/// Hands out accepted descriptors, as the server does for its I/O threads.
class DescriptorListener : public QTcpServer {
public:
    QList<qintptr> accepted;

protected:
    void incomingConnection(qintptr descriptor) override { accepted.append(descriptor); }
};

/// A blocking peer on a plain descriptor that shakes hands, then reads nothing until told to (its
/// receive buffer kept small so that the sender's bytes pile up in Qt).
struct SlowPeer {
    explicit SlowPeer(quint16 port) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const int small = 4096;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected = ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }
    ~SlowPeer() { ::close(fd); }
    bool shakeHands() {
        Handshake h(Role::Client);
        QByteArray out = h.start();
        while (h.state() == Handshake::State::InProgress) {
            if (!out.isEmpty() && ::send(fd, out.constData(), size_t(out.size()), MSG_NOSIGNAL) != out.size())
                return false;
            char buf[4096];
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                return false;
            out = h.feed(QByteArrayView(buf, n));
            received += h.takeRemainder().size();
        }
        return h.state() == Handshake::State::Done &&
               (out.isEmpty() || ::send(fd, out.constData(), size_t(out.size()), MSG_NOSIGNAL) == out.size());
    }
    /// Reads until the other side has closed; false if that takes longer than timeoutMs.
    bool readToEnd(int timeoutMs) {
        pollfd p{fd, POLLIN, 0};
        char buf[65536];
        while (::poll(&p, 1, timeoutMs) == 1) {
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                return n == 0;
            received += n;
        }
        return false;
    }
    int fd = -1;
    bool connected = false;
    qint64 received = 0;
};

} // namespace

// The server closes connections while megabytes wait for a slow peer, and forgets them; their
// sockets linger until the bytes are out, and the peers then read everything.
TEST(IoThread, ClosedConnectionsStillDeliverWhatWasQueued) {
    DescriptorListener listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    IoThread io(0);
    constexpr int Peers = 3;
    constexpr int Messages = 8;
    constexpr int Size = 512 * 1024;
    std::vector<std::unique_ptr<SlowPeer>> peers;
    std::vector<SessionLink*> links;
    for (int i = 0; i < Peers; ++i) {
        peers.push_back(std::make_unique<SlowPeer>(listener.serverPort()));
        ASSERT_TRUE(peers.back()->connected);
        ASSERT_TRUE(waitFor([&] { return listener.accepted.size() == i + 1; }));
        auto* link = new SessionLink(quint64(i + 1), listener.accepted.last(), &io, SessionConfig{});
        bool established = false;
        QObject::connect(link, &SessionLink::established, link, [&] { established = true; });
        link->start();
        ASSERT_TRUE(peers.back()->shakeHands());
        ASSERT_TRUE(waitFor([&] { return established; }));
        links.push_back(link);
    }
    for (SessionLink* link : links) {
        for (int m = 0; m < Messages; ++m) {
            Message msg;
            msg.typeId = MessageType::Video;
            msg.streamId = 1;
            msg.chunkStreamId = ChunkStream::Video;
            msg.payload = QByteArray(Size, char('a' + m));
            link->send(msg);
        }
    }
    ASSERT_TRUE(waitFor([&] {
        return std::all_of(links.begin(), links.end(),
                           [](SessionLink* l) { return l->pendingWriteBytes() > 0; });
    }));
    for (SessionLink* link : links) {
        link->close(QStringLiteral("done"));
        delete link;
    }
    waitFor([] { return false; }, 100); // the closes reach the I/O thread
    for (auto& p : peers) {
        EXPECT_TRUE(p->readToEnd(4000));
        EXPECT_GT(p->received, qint64(Messages) * Size);
    }
}
