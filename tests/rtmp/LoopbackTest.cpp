// Our client against our server role on 127.0.0.1, port 0.
#include "amf/Amf0.h"
#include "rtmp/NetConnection.h"
#include "rtmp/RtmpServer.h"
#include "rtmp/ServerConnection.h"
#include "rtmp/SharedObject.h"
#include "rtmp/SharedObjectHost.h"

#include "TestSupport.h"
#include "TestTls.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QThread>
#include <QTimer>

using namespace brivo::rtmp;
using brivo::amf::Encoding;
using brivo::amf::Value;
using brivo::amf::ValueList;
using brivo::test::waitFor;

namespace {

// Server side of these tests. A client picks the treatment it gets by what it sends: the first
// connect argument decides between rejecting, accepting late and accepting at once, and the method
// name decides how a call is answered. What arrives is kept in plain public fields, which the test
// bodies read without locks between turns of the event loop, so the callbacks have to run on the
// server's thread even when the sockets live elsewhere.
class TestApp : public ServerApplication {
public:
    // The connection is recorded before the decision, so a rejected client is in the list as well.
    // Without arguments value(0) is a default Value that matches neither word, and the client is
    // accepted. In the slow case the timer holds a copy of the responder, since the parameter is
    // gone when the 50 ms are over.
    void onConnect(ServerConnection* c, const ConnectRequest& r, ConnectResponder responder) override {
        lastRequest = r;
        connections.append(c);
        if (r.args.value(0).toString() == QLatin1String("reject"))
            responder.reject(
                Value::object({{QStringLiteral("description"), Value::string(QStringLiteral("go away"))}}));
        else if (r.args.value(0).toString() == QLatin1String("slow"))
            QTimer::singleShot(50, [responder]() mutable { responder.accept(); });
        else
            responder.accept();
    }
    // Name and arguments are stored before the dispatch, so lastArgs is that of the latest call
    // whatever its outcome. A name without a branch here goes to the base class, which the tests
    // rely on for the error reply to noSuchMethod.
    void onCall(ServerConnection* c, const QString& method, const ValueList& args,
                CallResponder responder) override {
        Q_UNUSED(c);
        calls.append(method);
        lastArgs = args;
        if (method == QLatin1String("echo"))
            responder.result(args.value(0));
        else if (method == QLatin1String("count"))
            responder.result(Value::number(double(args.size())));
        else if (method == QLatin1String("stall")) {
            QThread::msleep(ulong(args.value(0).toNumber())); // the server's thread is busy elsewhere
            responder.result();
        } else if (method == QLatin1String("hang"))
            held.append(responder); // answered never (or after the client is gone)
        else if (method == QLatin1String("later"))
            QTimer::singleShot(
                20, [responder]() mutable { responder.result(Value::string(QStringLiteral("done"))); });
        else
            ServerApplication::onCall(c, method, args, responder);
    }
    void onDisconnect(ServerConnection* c) override { disconnected.append(c->id()); }
    // Decides on the message name alone, whoever sends it and to whichever object. The shared
    // object test sends one refused and one permitted name through this.
    bool allowSharedObjectSend(ServerConnection*, const QString&, const QString& method) override {
        return method == QLatin1String("allowed");
    }

    ConnectRequest lastRequest;
    // Entries stay after a disconnect, so a pointer here may outlive its connection. A test that
    // has dropped clients must clear the list before it looks at last() again.
    QList<ServerConnection*> connections;
    QStringList calls;
    ValueList lastArgs;
    // Ids instead of pointers, because they still mean something once the connection is gone.
    QList<quint64> disconnected;
    // Keeping the responder leaves the client's call pending, and lets a test answer it after the
    // connection has closed.
    QList<CallResponder> held;
};

/// Records a connection's status codes.
struct StatusLog {
    // Logs from the moment it is attached. Put on a client from connected(), it has missed
    // NetConnection.Connect.Success, so such tests expect an empty list or just the later codes;
    // attached before connectTo, it has Success as its first entry.
    explicit StatusLog(NetConnection* nc) {
        QObject::connect(nc, &NetConnection::netStatus, nc, [this](const NetStatus& s) {
            codes.append(s.code);
            last = s;
        });
    }
    // Compares whole codes, not prefixes: "NetConnection.Connect" alone would not be found.
    bool has(const char* code) const { return codes.contains(QLatin1String(code)); }
    QStringList codes;
    NetStatus last;
};

// One transport setup. With ioThreads at 0 the sockets stay on the server's thread.
struct LoopbackParam {
    int ioThreads;
    bool tls;
};
// GoogleTest finds this by argument-dependent lookup and uses it to describe the parameter in its
// output, in place of a dump of the struct's bytes. It has to stay in the namespace of
// LoopbackParam for that.
void PrintTo(const LoopbackParam& p, std::ostream* os) {
    *os << (p.tls ? "TLS, " : "plain, ") << p.ioThreads << " I/O threads";
}

/// Each case runs with the sockets on the server's thread and on I/O threads of their own, over
/// plain TCP and over TLS: what runs above the transport must not see a difference.
class Loopback : public ::testing::TestWithParam<LoopbackParam> {
protected:
    // Port 0 lets the system pick a free port, so runs side by side don't collide; url() asks the
    // server which one it was. The test authority is put in place before a client can connect. A
    // failed ASSERT here leaves SetUp and GoogleTest then skips the test body.
    void SetUp() override {
        ServerConfig config;
        config.ioThreads = GetParam().ioThreads;
        server = std::make_unique<RtmpServer>(&app, config);
        if (GetParam().tls) {
            ASSERT_TRUE(brivo::test::TestCertificates::get().ok)
                << brivo::test::TestCertificates::get().error.toStdString();
            trust = std::make_unique<brivo::test::TrustTestAuthority>();
            ASSERT_TRUE(server->listenTls(QHostAddress::LocalHost, 0, brivo::test::serverTls()));
        } else {
            ASSERT_TRUE(server->listen(QHostAddress::LocalHost, 0));
        }
    }
    // The order matters: the server goes first, then the event loop gets a turn for the deletes
    // that this has queued, and the test authority goes last, when no connection is left that
    // could need it. The predicate stays false so that the wait lasts its full time.
    void TearDown() override {
        server.reset();
        waitFor([] { return false; }, 1); // let deferred deletes run
        trust.reset();
    }
    QString scheme() const { return GetParam().tls ? QStringLiteral("rtmps") : QStringLiteral("rtmp"); }
    // The parameter hides the fixture's member of the same name. Plain and TLS listeners have
    // separate port getters, so scheme and port must be chosen by the same flag.
    QString url(const char* app = "brivo") const {
        const quint16 port = GetParam().tls ? server->tlsPort() : server->serverPort();
        return QStringLiteral("%1://127.0.0.1:%2/%3").arg(scheme()).arg(port).arg(QLatin1String(app));
    }
    /// A connected client (connection owned by the test).
    std::unique_ptr<NetConnection> connected(Encoding enc = Encoding::Amf3) {
        // The encoding is set before connectTo because it travels in the connect request, where
        // the server reads it as objectEncoding. A failed wait is recorded by EXPECT and the
        // client is returned all the same, as a function with a result can't use ASSERT.
        auto nc = std::make_unique<NetConnection>();
        nc->setObjectEncoding(enc);
        nc->connectTo(url());
        EXPECT_TRUE(waitFor([&] { return nc->isConnected(); }));
        return nc;
    }
    // Needs a client that has connected or is about to. The client can be ready before the
    // server's object says so, hence the wait, which looks at the newest connection. A negative
    // index means that newest one; an index past the end gives null.
    ServerConnection* serverSide(int index = -1) {
        waitFor([&] { return !app.connections.isEmpty() && app.connections.last()->isConnected(); });
        return index < 0 ? app.connections.last() : app.connections.value(index);
    }

    // The server holds a pointer to app, so app is declared first and outlives it even without
    // TearDown. trust is null in the plain runs.
    TestApp app;
    std::unique_ptr<brivo::test::TrustTestAuthority> trust;
    std::unique_ptr<RtmpServer> server;
};

} // namespace

TEST_P(Loopback, CallsReturnResultsInBothEncodings) {
    // Both rounds use the same server, with a fresh client for each encoding.
    for (const Encoding enc : {Encoding::Amf0, Encoding::Amf3}) {
        SCOPED_TRACE(int(enc));
        auto nc = connected(enc);
        StatusLog log(nc.get());
        EXPECT_EQ(app.lastRequest.app, QStringLiteral("brivo"));
        EXPECT_EQ(app.lastRequest.objectEncoding, enc);
        EXPECT_EQ(app.lastRequest.tcUrl, url());

        // Values that are easily damaged on the way: letters that take two bytes in UTF-8, a date,
        // and a string of 20000 characters, far more than one chunk at RTMP's default of 128
        // bytes.
        const Value record =
            Value::object({{QStringLiteral("nick"), Value::string(QStringLiteral("\u00e9l\u00e8ve"))},
                           {QStringLiteral("when"), Value::dateMs(1.7e12)},
                           {QStringLiteral("big"), Value::string(QString(20000, QLatin1Char('z')))}});
        const Value array = Value::array({Value::string(QStringLiteral("token")), Value::number(12), record});
        Value got;
        bool called = false;
        // The callback runs while waitFor turns the event loop, so the captured locals are alive
        // and need no lock. The flag is reset before it is used again; otherwise the next wait
        // would end at once with the old result.
        nc->call(QStringLiteral("echo"), {array}, [&](const Value& v) {
            got = v;
            called = true;
        });
        ASSERT_TRUE(waitFor([&] { return called; }));
        EXPECT_TRUE(got == array);
        // "one argument, the array" vs "no argument at all".
        called = false;
        nc->call(QStringLiteral("count"), {}, [&](const Value& v) {
            got = v;
            called = true;
        });
        ASSERT_TRUE(waitFor([&] { return called; }));
        EXPECT_EQ(got.toNumber(), 0);
        EXPECT_TRUE(app.lastArgs.isEmpty());
        // A result answered later by the application.
        called = false;
        nc->call(QStringLiteral("later"), {}, [&](const Value& v) {
            got = v;
            called = true;
        });
        ASSERT_TRUE(waitFor([&] { return called; }));
        EXPECT_EQ(got.toString(), QStringLiteral("done"));
        // All three calls have given up their entry, the delayed one included.
        EXPECT_EQ(nc->pendingCallCount(), 0);
        // Results go to their callbacks and raise no status.
        EXPECT_TRUE(log.codes.isEmpty());
    }
}

// A raw call gets the result's bytes; decoded, they are the value a plain call gets, in both
// encodings (AMF3 behind the AVM+ switch); an error still reaches the fault callback only.
TEST_P(Loopback, RawCallsHandOverTheResultsBytes) {
    for (const Encoding enc : {Encoding::Amf0, Encoding::Amf3}) {
        SCOPED_TRACE(int(enc));
        auto nc = connected(enc);
        const Value record =
            Value::object({{QStringLiteral("id"), Value::number(7)},
                           {QStringLiteral("nick"), Value::string(QStringLiteral("\u00e9"))}});
        QByteArray bytes;
        bool called = false;
        // The view does not own its bytes, so they are copied before the callback returns.
        nc->callRaw(QStringLiteral("echo"), {Value::array({record})}, [&](QByteArrayView b) {
            bytes = b.toByteArray();
            called = true;
        });
        ASSERT_TRUE(waitFor([&] { return called; }));
        // 0x11 is the AMF0 marker that switches to AMF3. It must be there for an AMF3 client and
        // absent for an AMF0 one, which is why the two conditions are compared instead of one
        // being asserted. The AMF0 reader below follows the switch, so it decodes both forms.
        EXPECT_EQ(bytes.startsWith('\x11'), enc == Encoding::Amf3);
        brivo::amf::Amf0Reader r(bytes);
        Value got;
        ASSERT_TRUE(r.read(got));
        EXPECT_TRUE(got == Value::array({record}));

        bool faulted = false;
        // Cleared because the successful call above has set it; the error must leave it false.
        called = false;
        nc->callRaw(
            QStringLiteral("noSuchMethod"), {}, [&](QByteArrayView) { called = true; },
            [&](const NetStatus&) { faulted = true; });
        ASSERT_TRUE(waitFor([&] { return faulted; }));
        EXPECT_FALSE(called);
        EXPECT_EQ(nc->pendingCallCount(), 0);
    }
}

// A peer that sends faster than the server's thread handles is held back, never dropped or
// reordered, and carries on once the thread has caught up.
TEST_P(Loopback, CallsPipelinedWhileTheServerIsBusyAreAllAnsweredInOrder) {
    auto nc = connected();
    // Keeps the server's thread asleep for 300 ms. The echo calls are issued without waiting for
    // it, so they pile up behind this one.
    nc->call(QStringLiteral("stall"), {Value::number(300)});
    QList<int> answers;
    constexpr int Calls = 600;
    for (int i = 0; i < Calls; ++i)
        nc->call(QStringLiteral("echo"), {Value::number(i)},
                 [&answers](const Value& v) { answers.append(int(v.toNumber())); });
    // Ten seconds leave room for the stall and for 600 round trips over TLS. On failure the number
    // of answers that did arrive is printed.
    ASSERT_TRUE(waitFor([&] { return answers.size() == Calls; }, 10000)) << answers.size();
    for (int i = 0; i < Calls; ++i)
        ASSERT_EQ(answers[i], i);
    EXPECT_TRUE(nc->isConnected());
    bool called = false;
    // One more round trip after the backlog: a connection that was held back and not resumed could
    // still report itself as connected, but would not answer this.
    nc->call(QStringLiteral("echo"), {Value::number(-1)}, [&](const Value&) { called = true; });
    EXPECT_TRUE(waitFor([&] { return called; }));
}

// No fault callback is given here, so the error has to surface as a status of the connection. The
// description must name the method, or a log reader could not tell which call failed.
TEST_P(Loopback, ErrorReplyReportsCallFailedAndCallsNothing) {
    auto nc = connected();
    StatusLog log(nc.get());
    bool called = false;
    nc->call(QStringLiteral("noSuchMethod"), {Value::array()}, [&](const Value&) { called = true; });
    ASSERT_TRUE(waitFor([&] { return log.has("NetConnection.Call.Failed"); }));
    EXPECT_FALSE(called);
    EXPECT_EQ(log.last.level, QStringLiteral("error"));
    EXPECT_TRUE(log.last.description.contains(QStringLiteral("noSuchMethod")));
    EXPECT_EQ(nc->pendingCallCount(), 0);
}

TEST_P(Loopback, CallsMadeWhileConnectingAreSentOnceConnected) {
    NetConnection nc;
    StatusLog log(&nc);
    // The slow argument delays the server's acceptance by 50 ms, which leaves the calls below to
    // be made while the connection is still being set up.
    nc.connectTo(url(), {Value::string(QStringLiteral("slow"))});
    QStringList order;
    nc.call(QStringLiteral("echo"), {Value::string(QStringLiteral("first"))},
            [&](const Value& v) { order.append(v.toString()); });
    nc.call(QStringLiteral("echo"), {Value::string(QStringLiteral("second"))},
            [&](const Value& v) { order.append(v.toString()); });
    // No event loop has run since connectTo, so this confirms that both calls were made too early
    // to be sent directly.
    EXPECT_FALSE(nc.isConnected());
    ASSERT_TRUE(waitFor([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    // Success is the sole entry: holding the calls back must not report them as failed.
    EXPECT_EQ(log.codes, QStringList{QStringLiteral("NetConnection.Connect.Success")});
}

TEST_P(Loopback, ServerInvokesClientMethods) {
    auto nc = connected();
    QList<ValueList> seen;
    // What the handler returns becomes the reply, provided the server asked for one.
    nc->registerMethod(QStringLiteral("greet"), [&](const ValueList& args) {
        seen.append(args);
        return Value::string(QStringLiteral("hello ") + args.value(0).toString());
    });
    ServerConnection* sc = serverSide();
    ASSERT_TRUE(sc);
    // No reply asked for: the handler runs and nothing comes back.
    sc->invoke(QStringLiteral("greet"), {Value::string(QStringLiteral("quiet"))});
    Value reply;
    bool replied = false;
    sc->invoke(QStringLiteral("greet"), {Value::string(QStringLiteral("bob"))}, [&](const Value& v) {
        reply = v;
        replied = true;
    });
    ASSERT_TRUE(waitFor([&] { return replied; }));
    EXPECT_EQ(reply.toString(), QStringLiteral("hello bob"));
    // Two, because the quiet call ran the handler too. It was sent first, so it has been handled
    // by the time bob's reply is in.
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].value(0).toString(), QStringLiteral("quiet"));
    // An unknown method with a reply wanted gets an error, never a crash; the connection stays.
    bool unknownReplied = false;
    sc->invoke(QStringLiteral("nothingHere"), {}, [&](const Value&) { unknownReplied = true; });
    // This call serves as a fence. It is sent after the unknown one on the same connection, so
    // once it is answered the unknown one has been dealt with, and its callback can be checked
    // without waiting for a timeout.
    bool again = false;
    sc->invoke(QStringLiteral("greet"), {Value::string(QStringLiteral("x"))},
               [&](const Value&) { again = true; });
    ASSERT_TRUE(waitFor([&] { return again; }));
    EXPECT_FALSE(unknownReplied);
    EXPECT_TRUE(nc->isConnected());
}

TEST_P(Loopback, StatusCodesForFailureRejectionAndClose) {
    // A port nobody listens on.
    QTcpServer probe;
    // Listening on port 0 yields a number that was free a moment ago; after close() a connection
    // attempt to it is refused.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 deadPort = probe.serverPort();
    probe.close();
    {
        NetConnection nc;
        StatusLog log(&nc);
        bool called = false;
        nc.connectTo(QStringLiteral("%1://127.0.0.1:%2/brivo").arg(scheme()).arg(deadPort));
        nc.call(QStringLiteral("echo"), {}, [&](const Value&) { called = true; });
        ASSERT_TRUE(waitFor([&] { return log.has("NetConnection.Connect.Failed"); }));
        // Checked without a further wait: the held call must have been failed by the time the
        // connection's own failure is seen.
        EXPECT_TRUE(log.has("NetConnection.Call.Failed")); // the held call could not be delivered
        EXPECT_FALSE(called);
        // Closed belongs to connections that had been established or answered, not to one that
        // never came about.
        EXPECT_FALSE(log.has("NetConnection.Connect.Closed"));
    }
    // A server that accepts and drops the socket before answering.
    {
        QTcpServer dropper;
        ASSERT_TRUE(dropper.listen(QHostAddress::LocalHost, 0));
        // The dropper speaks plain TCP in the TLS runs as well, so there the client is cut off
        // before its TLS handshake can finish. The loop empties the queue, as one signal may stand
        // for several sockets.
        QObject::connect(&dropper, &QTcpServer::newConnection, &dropper, [&] {
            while (QTcpSocket* s = dropper.nextPendingConnection()) {
                s->abort();
                s->deleteLater();
            }
        });
        NetConnection nc;
        StatusLog log(&nc);
        nc.connectTo(QStringLiteral("%1://127.0.0.1:%2/brivo").arg(scheme()).arg(dropper.serverPort()));
        ASSERT_TRUE(waitFor([&] { return !log.codes.isEmpty(); }));
        EXPECT_EQ(log.codes, QStringList{QStringLiteral("NetConnection.Connect.Failed")});
    }
    // Rejected by the application, then closed.
    {
        NetConnection nc;
        StatusLog log(&nc);
        nc.connectTo(url(), {Value::string(QStringLiteral("reject"))});
        // Waits for two codes so that their order can be checked: the reason comes first, the
        // close after it.
        ASSERT_TRUE(waitFor([&] { return log.codes.size() >= 2; }));
        EXPECT_EQ(log.codes, (QStringList{QStringLiteral("NetConnection.Connect.Rejected"),
                                          QStringLiteral("NetConnection.Connect.Closed")}));
    }
    // An established connection that the server drops; the call in flight goes with it.
    {
        auto nc = connected();
        StatusLog log(nc.get());
        bool called = false;
        nc->call(QStringLiteral("hang"), {}, [&](const Value&) { called = true; });
        // The server must have the call before it closes, or the test would be about an unsent
        // call instead of one in flight.
        ASSERT_TRUE(waitFor([&] { return app.held.size() == 1; }));
        EXPECT_EQ(nc->pendingCallCount(), 1);
        serverSide()->close();
        ASSERT_TRUE(waitFor([&] { return log.has("NetConnection.Connect.Closed"); }));
        EXPECT_FALSE(nc->isConnected());
        EXPECT_EQ(nc->pendingCallCount(), 0);
        app.held.first().result(Value::number(1)); // too late: nothing happens
        EXPECT_FALSE(called);
        // The lost call leaves no Call.Failed behind, unlike the held call in the first case: here
        // Closed alone tells the owner that its pending calls are gone.
        EXPECT_EQ(log.codes, QStringList{QStringLiteral("NetConnection.Connect.Closed")});
        EXPECT_TRUE(waitFor([&] { return app.disconnected.size() == 1; }));
    }
    // A call on a closed connection fails at once, reported and without a callback.
    {
        auto nc = connected();
        StatusLog log(nc.get());
        nc->close();
        bool called = false;
        nc->call(QStringLiteral("echo"), {}, [&](const Value&) { called = true; });
        // The wait allows the report to come on a later turn of the event loop, as long as it
        // comes.
        ASSERT_TRUE(waitFor([&] { return log.has("NetConnection.Call.Failed"); }));
        EXPECT_TRUE(log.has("NetConnection.Connect.Closed"));
        EXPECT_FALSE(called);
    }
}

TEST_P(Loopback, DigestHandshakeClientConnects) {
    NetConnection nc;
    SessionConfig cfg;
    cfg.clientHandshake = Handshake::ClientMode::Digest;
    // Has to precede connectTo, since the handshake is the first thing sent.
    nc.setConfig(cfg);
    nc.connectTo(url());
    ASSERT_TRUE(waitFor([&] { return nc.isConnected(); }));
}

TEST_P(Loopback, SharedObjectSyncsAndDeliversMessages) {
    for (const Encoding enc : {Encoding::Amf0, Encoding::Amf3}) {
        SCOPED_TRACE(int(enc));
        // Set before anyone subscribes, so both clients must receive it with their first sync and
        // not as a later change.
        server->sharedObjects()->setProperty(QStringLiteral("brivo"), QStringLiteral("motd"),
                                             Value::string(QStringLiteral("hi")));
        auto a = connected(enc);
        // With one subscriber on each encoding, the server has to encode the same change or
        // message in both forms.
        auto b = connected(enc == Encoding::Amf0 ? Encoding::Amf3 : Encoding::Amf0); // mixed encodings
        SharedObject soA(QStringLiteral("brivo"), true, a.get());
        SharedObject soB(QStringLiteral("brivo"), true, b.get());
        QList<QPair<QString, ValueList>> gotA, gotB;
        // Handlers are installed before connect(), so that no early message is missed.
        soA.setClient([&](const QString& m, const ValueList& args) { gotA.append({m, args}); });
        soB.setClient([&](const QString& m, const ValueList& args) { gotB.append({m, args}); });
        int syncsA = 0;
        QObject::connect(&soA, &SharedObject::synced, &soA, [&] { ++syncsA; });
        soA.connect();
        ASSERT_TRUE(waitFor([&] { return soA.isSynced(); })); // B subscribes second on every thread
        soB.connect();
        ASSERT_TRUE(waitFor([&] { return soB.isSynced(); }));
        // B joining must not make A sync a second time.
        EXPECT_EQ(syncsA, 1);
        EXPECT_EQ(soA.data().value(QStringLiteral("motd")).toString(), QStringLiteral("hi"));
        ASSERT_EQ(server->sharedObjects()->subscribers(QStringLiteral("brivo")).size(), 2);

        // Server "send message" to everyone, then to one subscriber only.
        const Value event =
            Value::object({{QStringLiteral("scope"), Value::number(2)},
                           {QStringLiteral("type"), Value::string(QStringLiteral("message.global"))},
                           {QStringLiteral("body"), Value::string(QStringLiteral("hello"))}});
        server->sharedObjects()->sendMessage(QStringLiteral("brivo"), QStringLiteral("receiveEvent"),
                                             {event});
        ASSERT_TRUE(waitFor([&] { return gotA.size() == 1 && gotB.size() == 1; }));
        EXPECT_EQ(gotA[0].first, QStringLiteral("receiveEvent"));
        ASSERT_EQ(gotA[0].second.size(), 1);
        EXPECT_TRUE(gotA[0].second[0] == event);
        EXPECT_TRUE(gotB[0].second[0] == event);
        // Index 1 is B because A was synced before B subscribed. The pointer is passed as the
        // target of the next message.
        ServerConnection* onlyB = server->sharedObjects()->subscribers(QStringLiteral("brivo")).at(1);
        server->sharedObjects()->sendMessage(QStringLiteral("brivo"), QStringLiteral("receiveEvent"),
                                             {Value::string(QStringLiteral("personal"))}, onlyB);
        ASSERT_TRUE(waitFor([&] { return gotB.size() == 2; }));

        // A client's change reaches the other subscriber; a client's send is refused unless allowed.
        QStringList changedOnB;
        QObject::connect(&soB, &SharedObject::dataChanged, &soB,
                         [&](const QString& k) { changedOnB.append(k); });
        // The three requests share one connection and keep their order, so once "allowed" has come
        // back, the forged message before it must have been refused. A then holds two messages
        // (the global one and "allowed"), B three (global, personal, "allowed"). A count of three
        // on A would mean that the personal or the forged one had leaked.
        soA.setProperty(QStringLiteral("topic"), Value::string(QStringLiteral("cats")));
        soA.send(QStringLiteral("receiveEvent"), {Value::string(QStringLiteral("forged"))});
        soA.send(QStringLiteral("allowed"), {Value::number(1)});
        ASSERT_TRUE(
            waitFor([&] { return changedOnB.contains(QStringLiteral("topic")) && gotA.size() == 2; }));
        EXPECT_EQ(soB.data().value(QStringLiteral("topic")).toString(), QStringLiteral("cats"));
        // The sender gets its own permitted message back from the server as well.
        EXPECT_EQ(gotA[1].first, QStringLiteral("allowed"));
        // A separate wait, because B is served over another socket and may lag behind A.
        ASSERT_TRUE(waitFor([&] { return gotB.size() == 3; }));
        EXPECT_EQ(gotB[2].first, QStringLiteral("allowed")); // the forged one never arrived
        EXPECT_EQ(gotA.size(), 2);
        // Setting null removes the key instead of storing a null. The server's copy is checked
        // without a wait, since B learns of the removal from the server.
        soA.setProperty(QStringLiteral("topic"), Value::null());
        ASSERT_TRUE(waitFor([&] { return !soB.data().contains(QStringLiteral("topic")); }));
        EXPECT_FALSE(
            server->sharedObjects()->data(QStringLiteral("brivo")).contains(QStringLiteral("topic")));
        // Ends A's subscription while its connection stays open, which leaves B as the one
        // subscriber.
        soA.close();
        ASSERT_TRUE(waitFor(
            [&] { return server->sharedObjects()->subscribers(QStringLiteral("brivo")).size() == 1; }));
    }
}

TEST_P(Loopback, SharedObjectUseIsHeldUntilConnected) {
    NetConnection nc;
    // Declared after the connection it points to, so it is destroyed first.
    SharedObject so(QStringLiteral("brivo"), true, &nc);
    so.connect(); // before connectTo, as the owner does on the same turn
    nc.connectTo(url());
    ASSERT_TRUE(waitFor([&] { return so.isSynced(); }));
    // After a loss the object is no longer synced; a new connection gets a new subscription.
    serverSide()->close();
    // The loss is noticed through the connection; nobody calls close() on the object.
    ASSERT_TRUE(waitFor([&] { return !so.isSynced(); }));
}

// Owners drop their connection from inside its own reports; that must never touch freed memory.
TEST_P(Loopback, ConnectionMayBeDeletedFromItsOwnHandlers) {
    {
        auto* nc = new NetConnection;
        bool gone = false;
        // The first status deletes its own sender in the middle of the emission. Nothing in
        // NetConnection may touch its members after emitting without first checking that it still
        // exists.
        QObject::connect(nc, &NetConnection::netStatus, nc, [&](const NetStatus&) {
            delete nc;
            gone = true;
        });
        nc->connectTo(url());
        ASSERT_TRUE(waitFor([&] { return gone; }));
    }
    {
        auto* nc = new NetConnection;
        bool gone = false;
        nc->connectTo(url());
        // The closure still writes to gone after the delete, so the connection has to keep a
        // callback alive until it returns, even though the table of pending calls is gone by then.
        nc->call(QStringLiteral("echo"), {Value::number(1)}, [&](const Value&) {
            delete nc;
            gone = true;
        });
        // Both answers may arrive in one read. The loop that handles them must stop after the
        // first callback, or this one would run for a deleted connection.
        nc->call(QStringLiteral("echo"), {Value::number(2)},
                 [&](const Value&) { ADD_FAILURE() << "after delete"; });
        ASSERT_TRUE(waitFor([&] { return gone; }));
    }
    {
        // The wait below dereferences last(), which would otherwise be a peer from the two cases
        // above.
        app.connections.clear(); // the earlier peers are gone
        auto* nc = new NetConnection;
        bool gone = false;
        nc->registerMethod(QStringLiteral("bye"), [&](const ValueList&) {
            delete nc;
            gone = true;
            // A value is returned to a connection that no longer exists; it has to be discarded,
            // so the server's callback stays silent.
            return Value::null();
        });
        nc->connectTo(url());
        ASSERT_TRUE(
            waitFor([&] { return !app.connections.isEmpty() && app.connections.last()->isConnected(); }));
        bool replied = false;
        app.connections.last()->invoke(QStringLiteral("bye"), {}, [&](const Value&) { replied = true; });
        ASSERT_TRUE(waitFor([&] { return gone; }));
        EXPECT_FALSE(replied);
    }
    // Runs the event loop for the full 50 ms, so the disconnects are handled before TearDown
    // destroys the server.
    waitFor([] { return false; }, 50); // let the server notice the drops
}

// The four combinations of 0 or 2 I/O threads with plain TCP or TLS; every TEST_P above runs once
// with each.
INSTANTIATE_TEST_SUITE_P(Transports, Loopback,
                         ::testing::Values(LoopbackParam{0, false}, LoopbackParam{2, false},
                                           LoopbackParam{0, true}, LoopbackParam{2, true}),
                         [](const ::testing::TestParamInfo<LoopbackParam>& info) {
                             // GoogleTest wants unique names made of letters, digits and
                             // underscores: {2, true} becomes TlsIoThreads2. The std::string is
                             // needed because two character pointers can't be joined with +.
                             return std::string(info.param.tls ? "Tls" : "Plain") + "IoThreads" +
                                    std::to_string(info.param.ioThreads);
                         });
