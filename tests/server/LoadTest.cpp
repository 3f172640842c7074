// Hostile load: login floods, connection limits, the login time-out, clients that stop reading.
#include "ChatServerFixture.h"
#include "protocol/RemoteMethods.h"
#include "rtmp/NetConnection.h"
#include "rtmp/NetStatus.h"
#include "rtmp/NetStream.h"
#include "server/storage/PasswordHash.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>

#if defined(__SANITIZE_ADDRESS__)
#define BRIVO_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRIVO_UNDER_SANITIZER 1
#endif
#endif

using namespace brivo::test;
using brivo::amf::Value;
using brivo::server::PasswordHash;
using brivo::server::ServerLimits;
namespace C = brivo::protocol::ChatClientService;
namespace R = brivo::protocol::ChatRoomService;
namespace D = brivo::protocol::DataService;
namespace Rs = brivo::protocol::ChatRoomsService;
namespace P = brivo::protocol::ProfileService;

namespace {

class LoadTest : public ChatServerFixture {
protected:
    static brivo::amf::ValueList wrongLogin() {
        return {Value::string("alice"), Value::string(PasswordHash::clientDigest("guess")), Value::number(0),
                Value::string("false")};
    }
    /// A bare connection and the status it ended with (its description says why it was refused).
    struct Attempt {
        std::unique_ptr<brivo::rtmp::NetConnection> nc = std::make_unique<brivo::rtmp::NetConnection>();
        QString code, description;
    };
    std::unique_ptr<Attempt> attempt() {
        auto a = std::make_unique<Attempt>();
        Attempt* raw = a.get();
        QObject::connect(a->nc.get(), &brivo::rtmp::NetConnection::netStatus, a->nc.get(),
                         [raw](const brivo::rtmp::NetStatus& s) {
                             if (raw->code.isEmpty() || raw->code == "NetConnection.Connect.Closed") {
                                 raw->code = s.code;
                                 raw->description = s.description;
                             }
                         });
        a->nc->connectTo(server().rtmpUrl());
        EXPECT_TRUE(waitFor([raw] { return !raw->code.isEmpty(); }, 10000));
        return a;
    }
};

TEST_F(LoadTest, PipelinedWrongLoginsDoNotStallOtherUsers) {
    ServerLimits limits;
    limits.connectionsPerAddress = 0;
    restartWith(limits);
    server().core().liveness().setKeepAliveSeconds(30);
    std::vector<TestChatClient*> users;
    for (int i = 0; i < 100; ++i)
        users.push_back(guest(QStringLiteral("user%1").arg(i)));

    TestChatClient* flooder = connectClient();
    QStringList answers;
    for (int i = 0; i < 1000; ++i)
        flooder->connection()->call(C::LOGIN_BRIVO, {Value::array(wrongLogin())}, [&answers](const Value& v) {
            answers << v.member("message").toString();
        });

    // Every user pings while the flood is handled; each round trip is timed.
    std::vector<qint64> rtts;
    for (int round = 0; round < 10; ++round) {
        int answered = 0;
        for (TestChatClient* u : users) {
            auto timer = std::make_shared<QElapsedTimer>();
            timer->start();
            u->connection()->call(brivo::protocol::PING, {}, [&rtts, &answered, timer](const Value&) {
                rtts.push_back(timer->elapsed());
                ++answered;
            });
        }
        ASSERT_TRUE(waitFor([&] { return answered == int(users.size()); }, 20000)) << "round " << round;
    }
    ASSERT_TRUE(waitFor([&] { return answers.size() == 1000; }, 20000));
    for (TestChatClient* u : users)
        EXPECT_TRUE(u->isConnected());
    std::sort(rtts.begin(), rtts.end());
    const qint64 p99 = rtts[rtts.size() * 99 / 100];
    std::printf("ping round trip during the flood: p50 %lld ms, p99 %lld ms\n",
                static_cast<long long>(rtts[rtts.size() / 2]), static_cast<long long>(p99));
    // Not a speed target (bench/server measures that): the fault this guards against stalled
    // every other user for seconds.
    EXPECT_LT(p99, 1000);

    const auto count = [&](const char* text) {
        return std::count_if(answers.cbegin(), answers.cend(),
                             [text](const QString& m) { return m.contains(text); });
    };
    EXPECT_GE(count("Wrong user name or password."), 1);
    EXPECT_GE(count("Too many logins at once"), 990);
    EXPECT_TRUE(flooder->isConnected());
    // Going on one at a time, the address soon has to wait.
    QString last;
    for (int i = 0; i < 8 && !last.startsWith("Too many failed logins"); ++i) {
        last = flooder->call(C::LOGIN_BRIVO, wrongLogin()).map().value("message").toString();
        answers << last;
    }
    EXPECT_EQ(last, "Too many failed logins. Try again in 1 seconds.");

    // Every refusal is counted in the moderation log, in a few entries (the counts held back
    // are written when their interval ends, or here when the server stops).
    restartWith(limits);
    qsizetype counted = 0;
    const QVariantList entries = server().store().moderationLog().recent(100);
    for (const QVariant& e : entries) {
        const QString detail = e.toMap().value("detail").toString();
        EXPECT_EQ(e.toMap().value("action"), "login_refused");
        EXPECT_TRUE(detail.startsWith("alice from 127.0.0.1: ")) << detail.toStdString();
        const auto times = QRegularExpression("\\((\\d+) times\\)$").match(detail);
        counted += times.hasMatch() ? times.captured(1).toLongLong() : 1;
    }
    EXPECT_EQ(counted, answers.size());
    EXPECT_LT(entries.size(), 20); // two a kind per 10 s, however long the test runs
}

TEST_F(LoadTest, PasswordChecksOfCallsRunOffTheThreadThatAnswersOthers) {
    ServerLimits limits;
    limits.loginsInFlight = 0; // all at once, as a client that does not wait for answers sends them
    restartWith(limits);
    TestChatClient* alice = member("alice");
    TestChatClient* other = guest("Pinger");
    const Value digest = Value::string(PasswordHash::clientDigest(kPassword));
    const auto now = [] {
        return Value::date(QDateTime::currentDateTimeUtc());
    };
    // Each of these costs one or two PBKDF2 runs: seconds of work on one thread.
    struct Flood {
        const char* what;
        int calls;
        std::function<void(int i, std::function<void(const Value&)> answered)> send;
    };
    const Flood floods[] = {
        {"password changes", 24,
         [&](int, auto answered) {
             alice->connection()->call(
                 D::CHANGE_PASSWORD, {Value::array({alice->tokenValue(), alice->idValue(), digest, digest})},
                 answered);
         }},
        {"entries into a password room", 80,
         [&](int i, auto answered) {
             const int room = i % 2 ? lobby() : passwordRoom();
             alice->connection()->call(Rs::SWITCH_ROOM,
                                       {Value::array({alice->tokenValue(), alice->idValue(), Value::null(),
                                                      Value::number(room), now(), digest})},
                                       answered);
         }},
    };
#ifdef BRIVO_UNDER_SANITIZER
    const int scale = 8; // the instrumented hash loop is about twenty times slower (keeps 80 even)
#else
    const int scale = 1;
#endif
    for (const Flood& f : floods) {
        const int calls = f.calls / scale;
        // Shared, so that an answer arriving after a failed wait finds live memory.
        const auto answers = std::make_shared<int>(0);
        for (int i = 0; i < calls; ++i)
            f.send(i, [answers](const Value&) { ++*answers; }); // refusals would not be answered here
        qint64 worst = 0;
        QElapsedTimer whole;
        whole.start();
        while (*answers < calls && whole.elapsed() < 30000) {
            QElapsedTimer ping;
            ping.start();
            ASSERT_TRUE(other->call(brivo::protocol::PING).answered);
            worst = std::max(worst, ping.elapsed());
        }
        EXPECT_EQ(*answers, calls) << f.what;
        std::printf("slowest ping during %d %s: %lld ms\n", calls, f.what, static_cast<long long>(worst));
        EXPECT_LT(worst, 1000) << f.what; // checked on the socket thread, the first ping waited seconds
    }
    // The last switch asked for was into the lobby: no late password entry undoes it.
    ASSERT_NE(server().core().sessions().byUser(alice->id()), nullptr);
    EXPECT_EQ(server().core().sessions().byUser(alice->id())->roomId, lobby());
    EXPECT_TRUE(connectClient()->loginMember("alice", kPassword));
}

TEST_F(LoadTest, ConnectionsPerAddressAndInTotalAreRefusedWithAReason) {
    ServerLimits limits;
    limits.connectionsPerAddress = 3;
    limits.maxConnections = 4;
    restartWith(limits);
    for (int i = 0; i < 3; ++i)
        connectClient();
    auto fourth = attempt();
    EXPECT_EQ(fourth->code, "NetConnection.Connect.Rejected");
    EXPECT_EQ(fourth->description, "Too many connections from your address.");

    m_clients.back()->close();
    QString code;
    for (int i = 0; i < 50 && !code.endsWith("Success"); ++i)
        code = attempt()->code; // until the server has seen the close
    EXPECT_EQ(code, "NetConnection.Connect.Success");

    limits.connectionsPerAddress = 0;
    limits.maxConnections = 2;
    restartWith(limits);
    connectClient();
    connectClient();
    auto full = attempt();
    EXPECT_EQ(full->code, "NetConnection.Connect.Rejected");
    EXPECT_EQ(full->description, "The server is full. Try again later.");
}

// One address opens handshake-only sockets as fast as they are dropped: it gets its own slots
// and no more, and a user from another address logs in at once all the same.
TEST_F(LoadTest, AFloodOfHandshakeOnlySocketsFromOneAddressStarvesNoOtherAddress) {
    ServerLimits limits;
    limits.maxConnections = 60;
    restartWith(limits);
    // Each socket sends C0 and C1 and nothing more, and is opened again once dropped.
    struct Flood : QObject {
        Flood(quint16 port, int count)
            : port(port) {
            for (int i = 0; i < count; ++i)
                open();
        }
        void open() {
            auto* s = new QTcpSocket(this);
            QObject::connect(s, &QTcpSocket::connected, s,
                             [s] { s->write(QByteArray(1, 3) + QByteArray(1536, 0)); });
            QObject::connect(s, &QTcpSocket::disconnected, this, [this, s] {
                s->deleteLater();
                QTimer::singleShot(0, this, [this] { open(); });
            });
            s->bind(QHostAddress(QStringLiteral("127.0.0.2")));
            s->connectToHost(QHostAddress::LocalHost, port);
            ++opened;
        }
        quint16 port;
        int opened = 0;
    };
    auto flood = std::make_unique<Flood>(server().rtmpPort(), 200);
    waitFor([] { return false; }, 500);

    QElapsedTimer took;
    took.start();
    auto a = attempt();
    EXPECT_EQ(a->code, "NetConnection.Connect.Success") << a->description.toStdString();
    EXPECT_LT(took.elapsed(), 1000);
    auto* user = connectClient();
    EXPECT_TRUE(user->loginGuest("FromElsewhere"));
    // What the flooder holds: its own slots and a few refusals being answered.
    EXPECT_LE(server().rtmpConnectionCount(), limits.connectionsPerAddress + 2 + 2);
    EXPECT_GT(flood->opened, 400) << "refused sockets were closed and opened again";
    for (QTcpSocket* s : flood->findChildren<QTcpSocket*>())
        s->disconnect(flood.get());
}

TEST_F(LoadTest, APeersHugeTextsAreCutInTheLogAndItsRepeatedRefusalsCounted) {
    ServerLimits limits;
    limits.connectionsPerAddress = 0;
    restartWith(limits);
    brivo::test::LogCapture log;
    const QString app(64 * 1024, QLatin1Char('a'));
    const QString url = QStringLiteral("rtmp://127.0.0.1:%1/%2").arg(server().rtmpPort()).arg(app);
    for (int i = 0; i < 20; ++i) {
        brivo::rtmp::NetConnection nc;
        QString code;
        QObject::connect(&nc, &brivo::rtmp::NetConnection::netStatus, &nc,
                         [&code](const brivo::rtmp::NetStatus& s) {
                             if (code.isEmpty())
                                 code = s.code;
                         });
        nc.connectTo(url);
        ASSERT_TRUE(waitFor([&] { return code == "NetConnection.Connect.Rejected"; }, 10000))
            << code.toStdString();
    }
    TestChatClient* c = connectClient();
    for (int i = 0; i < 20; ++i)
        c->call(QString(64 * 1024, QLatin1Char('m')));
    const QStringList lines = log.lines();
    ASSERT_FALSE(lines.isEmpty());
    for (const QString& line : lines) {
        if (!line.startsWith("brivo.rtmp.connection:")) { // the client's own address, not the server's
            EXPECT_LT(line.size(), 1000) << line.left(200).toStdString();
        }
    }
    EXPECT_EQ(log.matching("unknown application").size(), 1); // the other 19 are a count, later
    EXPECT_EQ(log.matching("unknown method").size(), 1);
}

TEST_F(LoadTest, AConnectionThatDoesNotLogInIsClosedWhateverItSends) {
    TestChatClient* idle = connectClient();
    TestChatClient* user = guest("Stays");
    TestChatClient* late = connectClient();
    server().advanceClock(15000);
    ASSERT_TRUE(idle->call(brivo::protocol::PING).answered); // pings do not keep it
    EXPECT_TRUE(late->loginGuest("Late"));                   // logging in in time does
    server().advanceClock(6000);
    EXPECT_TRUE(waitFor([&] { return !idle->isConnected(); }));
    user->sync();
    late->sync();
    EXPECT_TRUE(user->isConnected());
    EXPECT_TRUE(late->isConnected());
}

TEST_F(LoadTest, KeepAliveCountsAnyDataThatArrives) {
    server().core().liveness().setKeepAliveSeconds(30);
    TestChatClient* quiet = guest("Quiet");
    TestChatClient* talker = guest("Talker");
    server().advanceClock(20000);
    // Data of any kind counts, as it arrives: here a stream's creation, which the RTMP layer
    // answers itself, so the application sees no call.
    brivo::rtmp::NetStream stream(talker->connection());
    bool ready = false;
    QObject::connect(&stream, &brivo::rtmp::NetStream::ready, &stream, [&] { ready = true; });
    ASSERT_TRUE(waitFor([&] { return ready; }));
    server().advanceClock(15000);
    EXPECT_TRUE(waitFor([&] { return !quiet->isConnected(); }));
    EXPECT_TRUE(talker->isConnected());
}

TEST_F(LoadTest, AClientThatStopsReadingIsDroppedAtTheQueueLimit) {
    ServerLimits limits;
    limits.outgoingQueueBytes = 1 << 20;
    limits.messagesPerMinute = 0;
    restartWith(limits);
    TestChatClient* sender = guestIn("Sender", lobby());
    TestChatClient* stalled = guestIn("Stalled", lobby());
    const int stalledId = stalled->id();
    auto* socket = stalled->connection()->findChild<QTcpSocket*>();
    ASSERT_NE(socket, nullptr);
    socket->setReadBufferSize(1); // reads no more: the kernel's buffers fill, then the server's

    const QString text(16 * 1024, QLatin1Char('x'));
    for (int i = 0; i < 1200 && server().core().sessions().byUser(stalledId); ++i) {
        sender->send(R::SEND_MESSAGE, {sender->tokenValue(), Value::number(lobby()), Value::string(text)});
        if (i % 50 == 49)
            sender->sync();
    }
    EXPECT_TRUE(waitFor([&] { return !server().core().sessions().byUser(stalledId); }));
    sender->sync();
    EXPECT_TRUE(sender->isConnected());
}

} // namespace

namespace {

// Each stalled client stays under its own limit; together they pass the server's, and they go
// while the client that reads is served everything.
TEST_F(LoadTest, ClientsThatStopReadingAreDroppedAtTheServersTotalAndTheOthersServed) {
    ServerLimits limits;
    limits.outgoingQueueBytes = 64 << 20;
    limits.outgoingTotalBytes = 4 << 20;
    limits.messagesPerMinute = 0;
    restartWith(limits);
    TestChatClient* sender = guestIn("Sender", lobby());
    TestChatClient* reader = guestIn("Reader", lobby());
    std::vector<int> stalled;
    for (int i = 0; i < 3; ++i) {
        TestChatClient* c = guestIn(QStringLiteral("Stalled%1").arg(i), lobby());
        c->connection()->findChild<QTcpSocket*>()->setReadBufferSize(1);
        stalled.push_back(c->id());
    }
    const auto anyStalledLeft = [&] {
        return std::any_of(stalled.begin(), stalled.end(),
                           [&](int id) { return server().core().sessions().byUser(id) != nullptr; });
    };
    const QString text(16 * 1024, QLatin1Char('x'));
    int sent = 0;
    for (; sent < 1500 && anyStalledLeft(); ++sent) {
        sender->send(R::SEND_MESSAGE, {sender->tokenValue(), Value::number(lobby()), Value::string(text)});
        if (sent % 50 == 49)
            sender->sync();
    }
    EXPECT_TRUE(waitFor([&] { return !anyStalledLeft(); }));
    EXPECT_LT(sent, 1500);
    sender->sync();
    EXPECT_TRUE(waitFor([&] { return reader->eventsOf("message.room").size() >= sent; }, 20000));
    EXPECT_TRUE(reader->isConnected());
}

// The server's thread stops for longer than the keep-alive while a message is on its way: once it
// runs again it reads what waits before it judges anyone silent, and nothing is lost.
TEST_F(LoadTest, AfterAStallTheServerReadsWhatWaitsBeforeJudgingKeepAlive) {
    m_options.keepAliveSeconds = 3;
    restartWith({});
    TestChatClient* sender = guestIn("Sender", lobby());
    TestChatClient* reader = guestIn("Reader", lobby());
    sender->send(R::SEND_MESSAGE, {sender->tokenValue(), Value::number(lobby()), Value::string("during")});
    QThread::msleep(5000); // the clients run on this thread too: the message leaves after the stall
    EXPECT_TRUE(reader->waitEvent("message.room"));
    EXPECT_NE(server().core().sessions().byUser(sender->id()), nullptr);
    EXPECT_NE(server().core().sessions().byUser(reader->id()), nullptr);
}

TEST_F(LoadTest, MessagesBeyondTheRateAreRefusedWithAReason) {
    ServerLimits limits;
    limits.messagesPerMinute = 8; // bursts of 2, one more every 7.5 s
    restartWith(limits);
    TestChatClient* a = guestIn("Fast", lobby());
    const auto say = [&](const char* text) {
        return a->call(R::SEND_MESSAGE, {a->tokenValue(), Value::number(lobby()), Value::string(text)});
    };
    EXPECT_TRUE(say("one").ok);
    EXPECT_TRUE(say("two").ok);
    const CallOutcome third = say("three");
    EXPECT_TRUE(third.answered);
    EXPECT_FALSE(third.ok);
    EXPECT_EQ(third.error, "You are sending messages too fast. Wait a moment.");
    server().advanceClock(7600);
    EXPECT_TRUE(say("four").ok);
    a->sync();
    EXPECT_EQ(a->eventsOf("message.room").size(), 3);
}

TEST_F(LoadTest, NothingIsConfirmedThatTheStoreDidNotKeep) {
    TestChatClient* author = guestIn("Author", lobby());
    TestChatClient* reader = guestIn("Reader", lobby());
    TestChatClient* member = memberIn("alice", lobby());
    // The database refuses every write from now on, as a full disk would.
    ASSERT_TRUE(server().store().database().exec("PRAGMA query_only = 1"));
    const CallOutcome sent =
        author->call(R::SEND_MESSAGE, {author->tokenValue(), Value::number(lobby()), Value::string("lost?")});
    EXPECT_FALSE(sent.ok);
    EXPECT_EQ(sent.error, "The message could not be saved. Try again later.");
    TestChatClient* guest = connectClient();
    const CallOutcome login =
        guest->call(C::LOGIN_GUEST, {Value::string("Newcomer"), Value::number(0), Value::string("false")});
    EXPECT_EQ(login.map().value("message"),
              "The server cannot save guest accounts right now. Try again later.");
    // Neither confirmed nor told to the others.
    reader->clearEvents();
    const struct {
        TestChatClient* caller;
        const char* method;
        brivo::amf::ValueList args;
        const char* error;
    } changes[] = {
        {author,
         C::SET_STATUS,
         {author->tokenValue(), Value::number(lobby()), author->idValue(), Value::string("away")},
         "The status could not be saved. Try again later."},
        {member,
         P::SAVE_PROFILE,
         {member->tokenValue(), member->idValue(), Value::string(R"({"aboutMe":"lost?"})")},
         "The profile could not be saved. Try again later."},
        {member,
         P::SAVE_SETTINGS,
         {member->idValue(), Value::string(R"({"sound":false})")},
         "The settings could not be saved. Try again later."},
    };
    for (const auto& change : changes) {
        const CallOutcome r = change.caller->call(change.method, change.args);
        EXPECT_FALSE(r.ok) << change.method;
        EXPECT_EQ(r.error.toStdString(), change.error) << change.method;
    }
    reader->sync();
    EXPECT_TRUE(reader->eventsOf("notification.user.statuschanged").isEmpty());
    EXPECT_TRUE(reader->eventsOf("notification.user.profilechanged").isEmpty());
    EXPECT_TRUE(reader->eventsOf("notification.user.settingschanged").isEmpty());

    ASSERT_TRUE(server().store().database().exec("PRAGMA query_only = 0"));
    EXPECT_TRUE(
        author->call(R::SEND_MESSAGE, {author->tokenValue(), Value::number(lobby()), Value::string("kept")})
            .ok);
    reader->sync();
    const QVariantList got = reader->eventsOf("message.room");
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got.first().toMap().value("body"), "kept");
    const QVariantList stored = server().store().messages().last(lobby(), 10);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().toMap().value("body"), "kept");
}

} // namespace

#include <QTcpSocket>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

/// Takes every free descriptor of the process (under a lowered limit) until released.
class DescriptorHog {
public:
    DescriptorHog() {
        getrlimit(RLIMIT_NOFILE, &m_saved);
        rlimit low = m_saved;
        low.rlim_cur = std::min<rlim_t>(m_saved.rlim_cur, 1024);
        setrlimit(RLIMIT_NOFILE, &low);
        for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;)
            m_fds.push_back(fd);
    }
    ~DescriptorHog() { release(); }
    /// Gives one back, for a client socket of the test.
    void spare() {
        if (!m_fds.empty()) {
            ::close(m_fds.back());
            m_fds.pop_back();
        }
    }
    void release() {
        for (int fd : m_fds)
            ::close(fd);
        m_fds.clear();
        setrlimit(RLIMIT_NOFILE, &m_saved);
    }

private:
    std::vector<int> m_fds;
    rlimit m_saved{};
};

TEST_F(LoadTest, BothListenersAcceptAgainAfterRunningOutOfDescriptors) {
#ifdef BRIVO_UNDER_SANITIZER
    // The sanitizers' runtime opens descriptors of its own to check memory (a pipe per check):
    // in a process that has none left, every check fails. The default build runs this test.
    GTEST_SKIP() << "needs a process without free descriptors, which the sanitizers cannot check";
#endif
    m_options.http = true;
    m_options.httpPort = 0;
    restartWith({});
    const quint16 rtmpPort = server().rtmpPort(), httpPort = server().httpPort();
    ASSERT_NE(httpPort, 0);
    // Both have accepted before (and met "try again" at the end of it).
    ASSERT_TRUE(connectClient()->isConnected());
    {
        QTcpSocket before;
        before.connectToHost(QHostAddress::LocalHost, httpPort);
        ASSERT_TRUE(before.waitForConnected(5000));
        before.write("GET /server/images/none.png HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        ASSERT_TRUE(waitFor([&] { return before.bytesAvailable() > 0; }));
    }

    DescriptorHog hog;
    hog.spare();
    hog.spare();
    // The kernel completes both connections; the server cannot accept them.
    QTcpSocket rtmp, http;
    rtmp.connectToHost(QHostAddress::LocalHost, rtmpPort);
    http.connectToHost(QHostAddress::LocalHost, httpPort);
    ASSERT_TRUE(rtmp.waitForConnected(5000));
    ASSERT_TRUE(http.waitForConnected(5000));
    // The listeners meet the error and pause, logging it once, instead of spinning on it.
    brivo::test::LogCapture log;
    const auto threadCpuMs = [] {
        rusage u{};
        getrusage(RUSAGE_THREAD, &u);
        return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000 +
               (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000;
    };
    const long cpuBefore = threadCpuMs();
    waitFor([] { return false; }, 1000);
    const long cpuMs = threadCpuMs() - cpuBefore;
    EXPECT_LT(cpuMs, 300) << "the server's thread spun on the failing accept";
    EXPECT_EQ(log.matching("cannot accept").size(), 2) << log.lines().join('\n').toStdString();
    hog.release();

    // Once descriptors are free again, both accept: the queued connections and new ones.
    http.write("GET /server/images/none.png HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    QByteArray reply;
    EXPECT_TRUE(waitFor([&] {
        reply += http.readAll();
        return reply.startsWith("HTTP/1.1");
    }));
    TestChatClient* fresh = connectClient();
    EXPECT_TRUE(fresh->isConnected());
    EXPECT_TRUE(fresh->loginGuest("AfterTheStorm"));
}

} // namespace
