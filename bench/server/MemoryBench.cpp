// Server memory around a client that stops reading while another floods his room.
//   bench_server_memory [rounds=3] [messages=3000]
// The server runs in a child process with its default limits (messages unlimited in rate); each
// round two guests join one room, one stops reading, the other sends `messages` texts of 16 KiB,
// the non-reader is dropped at the outgoing-queue limit and both leave. Prints the server's
// resident memory idle (the floor), at its highest during the flood and after the clients left,
// for every round, and the ratio of the last to the floor.
#include "ServerBenchSupport.h"
#include "protocol/RemoteMethods.h"
#include "rtmp/NetConnection.h"
#include "rtmp/SharedObject.h"
#include "server/ChatServer.h"
#include "server/storage/ChatStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

using brivo::amf::Value;
using namespace brivo::bench;
namespace C = brivo::protocol::ChatClientService;
namespace Rs = brivo::protocol::ChatRoomsService;
namespace R = brivo::protocol::ChatRoomService;

namespace {

/// A guest in the room with the event channel open.
struct Guest {
    std::unique_ptr<brivo::rtmp::NetConnection> nc = std::make_unique<brivo::rtmp::NetConnection>();
    std::unique_ptr<brivo::rtmp::SharedObject> so;
    QString token;
    bool inRoom = false;

    bool join(const QString& url, const QString& nick, int room) {
        nc->connectTo(url);
        nc->call(
            C::LOGIN_GUEST, {Value::array({Value::string(nick), Value::number(0), Value::string("false")})},
            [this, room](const Value& r) {
                token = r.member("accessToken").toString();
                nc->call(C::GET_INITIAL_DATA, {Value::array({Value::string(token)})},
                         [this, room](const Value& d) {
                             const Value id = Value::number(double(d.member("localClientId").toInteger()));
                             const Value now = Value::date(QDateTime::currentDateTimeUtc());
                             nc->call(C::REGISTER_CHAT_CLIENT,
                                      {Value::array({Value::string(token), id, Value::boolean(false), now})});
                             nc->call(Rs::SWITCH_ROOM,
                                      {Value::array({Value::string(token), id, Value::null(),
                                                     Value::number(room), now})},
                                      [this](const Value&) { inRoom = true; });
                         });
            });
        if (!waitUntil([this] { return inRoom; }, 20000))
            return false;
        so = std::make_unique<brivo::rtmp::SharedObject>(QStringLiteral("brivo"), true, nc.get());
        so->setClient([](const QString&, const brivo::amf::ValueList&) {});
        so->connect();
        return waitUntil([this] { return so->isSynced(); }, 20000);
    }
    /// A ping answered: everything sent before it was handled.
    bool sync() {
        bool answered = false;
        nc->call(brivo::protocol::PING, {}, [&answered](const Value&) { answered = true; });
        return waitUntil([&answered] { return answered; }, 60000);
    }
};

struct Round {
    qint64 peak = 0, after = 0;
    bool ok = false;
};

Round runRound(pid_t server, const QString& url, int room, int round, int messages) {
    Round r;
    Guest sender, stalled;
    if (!sender.join(url, QStringLiteral("s%1").arg(round), room) ||
        !stalled.join(url, QStringLiteral("n%1").arg(round), room))
        return r;
    auto* socket = stalled.nc->findChild<QTcpSocket*>();
    if (!socket)
        return r;
    socket->setReadBufferSize(1); // reads no more: the kernel's buffers fill, then the server's
    const QString text(16 * 1024, QLatin1Char('x'));
    for (int i = 0; i < messages; ++i) {
        sender.nc->call(R::SEND_MESSAGE, {Value::array({Value::string(sender.token), Value::number(room),
                                                        Value::string(text)})});
        if (i % 50 == 49) {
            if (!sender.sync())
                return r;
            r.peak = std::max(r.peak, rssKiB(server));
        }
    }
    if (!sender.sync())
        return r;
    sender.nc->close();
    stalled.nc->close();
    // Long enough for the closes to be seen and anything done after them.
    QElapsedTimer settle;
    settle.start();
    waitUntil([&settle] { return settle.elapsed() > 3000; }, 5000);
    r.after = rssKiB(server);
    r.ok = true;
    return r;
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const int messages = argc > 2 ? std::max(50, atoi(argv[2])) : 3000;
    brivo::bench::useServerEnvironment();

    QTemporaryDir dir;
    brivo::server::ServerLimits limits;
    limits.messagesPerMinute = 0; // the flood is what is measured
    const auto child = dir.isValid() ? startChildServer(argc, argv, dir.path(), limits) : std::nullopt;
    if (!child)
        return 1;
    QCoreApplication app(argc, argv);
    const pid_t server = child->pid;
    const QString url = child->url;
    const int room = child->room;

    const qint64 idle = rssKiB(server);
    std::printf("server memory idle: %lld KiB\n", static_cast<long long>(idle));
    qint64 last = idle;
    bool ok = true;
    for (int i = 0; i < rounds && ok; ++i) {
        const Round r = runRound(server, url, room, i, messages);
        ok = r.ok;
        last = r.after;
        std::printf("round %d: %d messages of 16 KiB, highest %lld KiB, after both left %lld KiB%s\n", i + 1,
                    messages, static_cast<long long>(r.peak), static_cast<long long>(r.after),
                    r.ok ? "" : " (failed)");
    }
    std::printf("after the last round / idle: %.2f\n", double(last) / double(std::max<qint64>(1, idle)));
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    return ok ? 0 : 1;
}
