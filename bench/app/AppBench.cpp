// Figures of the application against brivo-server over loopback, the server and the room's other
// members each in a process of their own (the brivo-server binary, and this program started again
// with --peers):
//   login: from the login button to the first room entered and drawn with its member list on
//   screen (the "Users" tab), in a room of N members;
//   message: from another user's send to the message drawn (the "Chat" tab).
// Usage: bench_app [members=500] [messages=100]
#include "AppSetup.h"

#include "BrivoApp.h"
#include "BrivoAppStartup.h"
#include "chat/client/LocalPreferenceStore.h"
#include "chat/client/events/ServerEvent.h"
#include "chat/client/managers/LoginManager.h"
#include "chat/client/managers/RoomsManager.h"
#include "chat/client/managers/ServerEventsManager.h"
#include "preloader/Config.h"
#include "protocol/RemoteMethods.h"
#include "server/storage/ChatStore.h"
#include "server/storage/DemoSeeder.h"
#include "server/storage/OptionStore.h"
#include "server/storage/RoomStore.h"
#include "views/Home.h"
#include "views/Login.h"
#include "views/main/ChatView.h"

#include "TestChatClient.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace brivo;

namespace {

// Runs the real client in this process against a server and a crowd of guests in child processes,
// and prints median times. main() prepares a data folder, starts the server, reads its addresses
// from its log, starts the peers and waits until they are in the room. Only then does it load the
// client, time five logins, and time messages that the first peer sends on request. The peers take
// orders as text lines on standard input, and the end of that input stops them.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    // With an even count this takes the upper of the two middle values: index 50 of 100 sorted
    // times, or index 2 of the five logins. An empty list gives 0.
    return v.empty() ? 0 : v[v.size() / 2];
}

// Waits for the next frame the window puts on screen.
bool nextFrame(QQuickWindow* window) {
    QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
    // requestUpdate() only schedules a frame, and without it an unchanged window might paint none.
    // The wait below runs the event loop until the swap is reported, or returns false after five
    // seconds.
    window->requestUpdate();
    return swapped.wait(5000);
}

/// The peer process: count guests logged in and in the start-up room, then "ready ROOM" on
/// stdout; each line "send N" on stdin makes the first of them send message N to the room.
int runPeers(int argc, char** argv, const QString& url, int count) {
    QCoreApplication app(argc, argv);
    std::vector<std::unique_ptr<test::TestChatClient>> peers;
    int roomId = 0;
    for (int i = 0; i < count; ++i) {
        auto peer = std::make_unique<test::TestChatClient>(url);
        if (!peer->open() || !peer->loginGuest(QStringLiteral("peer%1").arg(i))) {
            std::fprintf(stderr, "peer %d could not log in\n", i);
            return 1;
        }
        // The first guest learns the start-up room's number and the others reuse it, so they all
        // enter the same room. With a count of 0 the number stays 0 and "ready 0" is still
        // printed, which the driver accepts.
        if (roomId == 0)
            roomId = peer->initialData().value("startupRoomId").toInt();
        peer->enter(roomId);
        peers.push_back(std::move(peer));
    }
    std::printf("ready %d\n", roomId);
    // Standard output is a pipe here and therefore buffered; without the flush the driver would
    // wait for the ready line until its time-out.
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buf[256];
        const ssize_t n = read(STDIN_FILENO, buf, sizeof(buf));
        // A result of 0 means the driver closed the pipe or ended, so the peer process stops with
        // it instead of staying behind.
        if (n <= 0) {
            app.quit(); // the driver is gone
            return;
        }
        pending.append(buf, n);
        // One read may bring several lines or part of one. After "send 3\nsen" the loop handles
        // "send 3" and keeps "sen" for the next read. The removal sits in the loop's last clause
        // so that the continue below also drops its line.
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1)) {
            const QList<QByteArray> words = pending.left(end).split(' ');
            if (words.value(0) != "send" || peers.empty())
                continue;
            test::TestChatClient* sender = peers.front().get();
            sender->send(
                protocol::ChatRoomService::SEND_MESSAGE,
                {sender->tokenValue(), amf::Value::number(roomId),
                 amf::Value::string(QStringLiteral("<HTML><P><FONT COLOR=\"#000000\" SIZE=\"12\"><B>m%1</B>"
                                                   "</FONT></P></HTML>")
                                        .arg(QString::fromLatin1(words.value(1))))});
        }
    });
    return app.exec();
}

/// Reads a child's output until a line matches; the first capture, or "" after the time-out.
QString awaitLine(QProcess& child, QProcess::ProcessChannel channel, const QRegularExpression& line, int ms) {
    child.setReadChannel(channel);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        // Lines already buffered are looked at before waiting, since the wanted one may have come
        // together with an earlier line and no further output might follow.
        while (child.canReadLine()) {
            const auto m = line.match(QString::fromUtf8(child.readLine()));
            if (m.hasMatch())
                return m.captured(1);
        }
        // A negative time-out would make waitForReadyRead() wait without limit, and the time can
        // run out between the loop's test and this call, so at least 1 ms is passed.
        if (!child.waitForReadyRead(int(qMax<qint64>(1, ms - t.elapsed()))))
            break;
    }
    return {};
}

} // namespace

int main(int argc, char** argv) {
    qputenv("BRIVO_DEMO_PASSWORD", "bench-password-1");
    // This silences the logging of this process only; the server gets its own rules through its
    // environment below.
    QLoggingCategory::setFilterRules(QStringLiteral("brivo.*=false\nqt.*=false"));
    // The peer branch comes before the QGuiApplication is built, because runPeers() creates its
    // own application object and a process may have only one.
    if (argc > 3 && qstrcmp(argv[1], "--peers") == 0)
        return runPeers(argc, argv, QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    // The platform is chosen when QGuiApplication is constructed, so the default has to be set
    // before that. A value set by the user is kept, for example to measure on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The measured client counts as one of the members: 500 starts 499 peers, and 1 starts none,
    // which leaves out the message part.
    const int members = argc > 1 ? std::atoi(argv[1]) : 500;
    const int messages = argc > 2 ? std::atoi(argv[2]) : 100;

    QTemporaryDir dir;
    LocalPreferenceStore::setStorageDirectory(dir.path() + "/prefs");
    // The data folder prepared as an administrator would: the demo site, a start-up room big
    // enough for everyone, and no keep-alive (the peers send nothing while they wait).
    const QString dataDir = dir.path() + "/server";
    {
        server::ChatStore store;
        QString why;
        QTextStream out(stdout);
        if (!store.open(dataDir, &why) || !server::DemoSeeder::seedIfEmpty(store, out, {}, &why)) {
            std::fprintf(stderr, "data folder: %s\n", qPrintable(why));
            return 1;
        }
        if (const auto lobby = store.rooms().defaultRoomId())
            store.rooms().update(*lobby, {{"max_users", members * 2}});
        store.options().set(QString::fromLatin1(server::OptionKey::KeepAliveSeconds), 0);
        // The store is closed before the server process starts on the same data folder.
        store.close();
    }
    QProcess serverProcess;
    serverProcess.setProcessChannelMode(QProcess::SeparateChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The last matching rule wins, so the chatserver rule must stay at the end to keep its info
    // lines on while the other info and debug output is off.
    env.insert("QT_LOGGING_RULES",
               "brivo.*.debug=false;brivo.*.info=false;brivo.server.chatserver.info=true");
    serverProcess.setProcessEnvironment(env);
    // Port 0 lets the system pick free ports, so runs do not collide with other servers; the real
    // addresses are read from the log below. The peers all connect from one address, which is why
    // the connection limit is set here too.
    serverProcess.start(QStringLiteral(BRIVO_SERVER_BINARY),
                        {"--data", dataDir, "--rtmp", "127.0.0.1:0", "--http", "127.0.0.1:0", "--demo",
                         "--limit", "connectionsPerAddress=0", "--limit", "messagesPerMinute=0"});
    const QRegularExpression listening(QStringLiteral("listening on (rtmp://\\S+) and (http://\\S+)"));
    QString rtmpUrl, webBase;
    {
        serverProcess.setReadChannel(QProcess::StandardError);
        QElapsedTimer t;
        t.start();
        while (rtmpUrl.isEmpty() && t.elapsed() < 20000 && serverProcess.waitForReadyRead(20000))
            while (serverProcess.canReadLine()) {
                const auto m = listening.match(QString::fromUtf8(serverProcess.readLine()));
                if (m.hasMatch()) {
                    rtmpUrl = m.captured(1);
                    webBase = m.captured(2);
                }
            }
    }
    // On this and the later early returns, the QProcess destructors kill the children that are
    // still running.
    if (rtmpUrl.isEmpty()) {
        std::fprintf(stderr, "brivo-server did not start\n");
        return 1;
    }
    QProcess peersProcess;
    peersProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The same executable is started again, with the arguments in the order main() tests for. The
    // peers log in one after another, hence the long limit of 300 seconds for the ready line.
    peersProcess.start(QCoreApplication::applicationFilePath(),
                       {"--peers", rtmpUrl, QString::number(std::max(0, members - 1))});
    const QString ready = awaitLine(peersProcess, QProcess::StandardOutput,
                                    QRegularExpression(QStringLiteral("^ready (\\d+)")), 300000);
    if (ready.isEmpty()) {
        std::fprintf(stderr, "the peers did not all log in\n");
        return 1;
    }

    // The ports are known only once the server runs, so the addresses are entered here, before the
    // client is set up and started.
    Config::getInstance()->setServerAddress(webBase);
    Config::getInstance()->setRed5Address(rtmpUrl);
    app::setup(app);
    QQmlApplicationEngine engine;
    if (!app::loadMain(engine))
        return 1;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
    auto* shell = BrivoApp::getInstance();
    QSignalSpy started(shell->startup(), &BrivoAppStartup::startupSettingsReceived);
    shell->start();
    if (!started.wait(5000))
        return 1;

    // Login to the room drawn with its member list: the "Users" tab is brought up as soon as the
    // room is entered, so the frame waited for is the one that draws the list.
    auto showTab = [window](int index) {
        if (QObject* tabs = window->findChild<QObject*>(QStringLiteral("chatAndListsTabs")))
            tabs->setProperty("currentIndex", index);
    };
    QObject usersTab;
    QObject::connect(shell, &BrivoApp::firstRoomEntered, &usersTab, [&] { showTab(1); });
    std::vector<double> loginMs;
    for (int round = 0; round < 5; ++round) {
        Login* login = shell->login();
        login->setGuest(true);
        login->setUsername(QStringLiteral("bencher"));
        QSignalSpy entered(shell, &BrivoApp::firstRoomEntered);
        QElapsedTimer t;
        t.start();
        login->loginButton();
        // The tab is switched while firstRoomEntered is being delivered, so by the time this wait
        // returns the "Users" tab is selected and the next frame belongs to it.
        if (!entered.wait(10000) || !nextFrame(window)) {
            std::fprintf(stderr, "login %d did not reach the room\n", round);
            return 1;
        }
        loginMs.push_back(t.nsecsElapsed() / 1e6);
        // The last round stays logged in, because the member list and the message timings below
        // need the client in the room.
        if (round == 4)
            break;
        QSignalSpy loggedOut(LoginManager::getInstance(), &LoginManager::logoutSuccess);
        shell->home()->logout();
        loggedOut.wait(5000);
    }
    const auto room = RoomsManager::getInstance()->currentRoom();
    std::printf("room members: %d (shown by the model: %d)\n", members, room ? room->clientsCount() : 0);
    const QObject* pane = window->findChild<QObject*>(QStringLiteral("userListView"));
    const QObject* list = nullptr;
    // The list view's class has no public header, so it is found by its class name. If several
    // match, the last one is kept; if none does, the count is printed as -1.
    for (QObject* o : pane ? pane->findChildren<QObject*>() : QList<QObject*>())
        if (o->inherits("QQuickListView"))
            list = o;
    std::printf("member list on screen: %d rows (visible: %s)\n", list ? list->property("count").toInt() : -1,
                pane && pane->property("visible").toBool() ? "yes" : "no");
    const QString shot = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_app_members.png");
    window->grabWindow().save(shot);
    std::printf("login button to room drawn with its member list: p50 %.1f ms (5 logins; %s)\n",
                median(loginMs), qPrintable(shot));
    usersTab.disconnect();
    showTab(0);
    // The frame for the tab change is drawn now so that its cost does not fall into the first
    // message's time.
    nextFrame(window);

    // One incoming message to drawn.
    const bool sender = members > 1;
    ChatView* chat = shell->home()->chat();
    std::vector<double> messageMs, arrivalMs, modelMs;
    // Arrival, append and frame times are all read from this one clock, so they can be subtracted
    // from each other.
    QElapsedTimer clock;
    clock.start();
    qint64 arrivedAt = 0;
    QObject stamp;
    ServerEventsManager::getInstance()->subscribe(
        ServerEvent::MESSAGE_ROOM, &stamp, [&](ServerEvent&) { arrivedAt = clock.nsecsElapsed(); }, 2);
    qint64 appendedAt = 0;
    qint64 frameAt = 0;
    // With stamp as the context object the lambda runs in stamp's thread, the main one, even if
    // the scene graph emits the signal from a render thread. So frameAt is written and read in one
    // thread.
    QObject::connect(window, &QQuickWindow::frameSwapped, &stamp, [&] { frameAt = clock.nsecsElapsed(); });
    QObject::connect(chat->textAreaChat(), &ConversationModel::countChanged, &stamp,
                     [&] { appendedAt = clock.nsecsElapsed(); });
    for (int i = 0; sender && i < messages; ++i) {
        const int before = chat->textAreaChat()->count();
        QElapsedTimer t;
        t.start();
        peersProcess.write(QByteArray("send ") + QByteArray::number(i) + '\n');
        const bool shown = test::waitFor([&] { return chat->textAreaChat()->count() > before; }, 5000);
        modelMs.push_back((appendedAt - arrivedAt) / 1e6);
        if (!shown) {
            std::printf("message %d: not shown\n", i);
            break;
        }
        // The first frame put on screen after the paragraph was added.
        window->requestUpdate();
        // A frame swapped before the paragraph was added cannot show it, so only a later one
        // counts: with the paragraph at 10 ms, a frame at 9 ms is passed over and one at 12 ms is
        // taken.
        if (!test::waitFor([&] { return frameAt > appendedAt; }, 5000)) {
            std::printf("message %d: no frame\n", i);
            break;
        }
        // The inner difference is the moment of sending on the shared clock. With the clock at
        // 1250 ms and t at 8 ms, sending began at 1242 ms, so a frame at 1249 ms gives 7 ms.
        messageMs.push_back((frameAt - (clock.nsecsElapsed() - t.nsecsElapsed())) / 1e6);
        arrivalMs.push_back((frameAt - arrivedAt) / 1e6);
    }
    if (!messageMs.empty()) {
        std::printf("incoming message, arrival at the client to drawn: p50 %.2f ms (%zu messages)\n",
                    median(arrivalMs), arrivalMs.size());
        std::printf("incoming message, arrival to its paragraph in the conversation model: p50 %.3f ms\n",
                    median(modelMs));
        std::printf("incoming message, the sender's call to drawn: p50 %.2f ms\n", median(messageMs));
    }
    // Closing the pipe makes the peers' read return 0, which ends their event loop. They get up to
    // five seconds to leave before the server is told to stop.
    peersProcess.closeWriteChannel();
    peersProcess.waitForFinished(5000);
    serverProcess.terminate();
    serverProcess.waitForFinished(5000);
    // _Exit() runs no destructors and does not flush the standard streams, so figures still in the
    // buffer would be lost without this.
    std::fflush(stdout);
    // The figures are out; the process-wide singletons need no orderly teardown here.
    std::_Exit(0);
}
