// Figures of the application against brivo-server in process over loopback:
//   login: from the login button to the first room entered and drawn, in a room of N members;
//   message: from another user's send to the message drawn.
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
#include "server/ChatServer.h"
#include "server/storage/ChatStore.h"
#include "server/storage/RoomStore.h"
#include "views/Home.h"
#include "views/Login.h"
#include "views/main/ChatView.h"

#include "TestChatClient.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace brivo;

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Waits for the next frame the window puts on screen.
bool nextFrame(QQuickWindow* window) {
    QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
    window->requestUpdate();
    return swapped.wait(5000);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("BRIVO_DEMO_PASSWORD", "bench-password-1");
    QLoggingCategory::setFilterRules(QStringLiteral("brivo.*=false\nqt.*=false"));
    QGuiApplication app(argc, argv);
    const int members = argc > 1 ? std::atoi(argv[1]) : 500;
    const int messages = argc > 2 ? std::atoi(argv[2]) : 100;

    QTemporaryDir dir;
    LocalPreferenceStore::setStorageDirectory(dir.path() + "/prefs");
    server::ChatServer server;
    server::ChatServerOptions o;
    o.dataDir = dir.path() + "/server";
    o.rtmpPort = 0;
    o.httpPort = 0;
    o.demo = true;
    o.keepAliveSeconds = 0;
    QString error;
    if (!server.start(o, &error)) {
        std::fprintf(stderr, "server: %s\n", qPrintable(error));
        return 1;
    }

    // The room's other members, all in the start-up room, which is made big enough for them.
    if (const auto lobby = server.store().rooms().defaultRoomId())
        server.store().rooms().update(*lobby, {{"max_users", members * 2}});
    std::vector<std::unique_ptr<test::TestChatClient>> peers;
    int roomId = 0;
    for (int i = 0; i < members - 1; ++i) {
        auto peer = std::make_unique<test::TestChatClient>(server.rtmpUrl());
        if (!peer->open() || !peer->loginGuest(QStringLiteral("peer%1").arg(i))) {
            std::fprintf(stderr, "peer %d could not log in\n", i);
            return 1;
        }
        if (roomId == 0)
            roomId = peer->initialData().value("startupRoomId").toInt();
        peer->enter(roomId);
        peers.push_back(std::move(peer));
    }

    Config::getInstance()->setServerAddress(server.webBase());
    Config::getInstance()->setRed5Address(server.rtmpUrl());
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

    // Login to the room drawn.
    std::vector<double> loginMs;
    for (int round = 0; round < 5; ++round) {
        Login* login = shell->login();
        login->setGuest(true);
        login->setUsername(QStringLiteral("bencher"));
        QSignalSpy entered(shell, &BrivoApp::firstRoomEntered);
        QElapsedTimer t;
        t.start();
        login->loginButton();
        if (!entered.wait(10000) || !nextFrame(window)) {
            std::fprintf(stderr, "login %d did not reach the room\n", round);
            return 1;
        }
        loginMs.push_back(t.nsecsElapsed() / 1e6);
        if (round == 4)
            break;
        QSignalSpy loggedOut(LoginManager::getInstance(), &LoginManager::logoutSuccess);
        shell->home()->logout();
        loggedOut.wait(5000);
    }
    const auto room = RoomsManager::getInstance()->currentRoom();
    std::printf("room members: %d (shown by the model: %d)\n", members, room ? room->clientsCount() : 0);
    std::printf("login button to room drawn: p50 %.1f ms (5 logins)\n", median(loginMs));

    // One incoming message to drawn.
    auto* sender = peers.empty() ? nullptr : peers.front().get();
    ChatView* chat = shell->home()->chat();
    std::vector<double> messageMs, arrivalMs, modelMs;
    QElapsedTimer clock;
    clock.start();
    qint64 arrivedAt = 0;
    QObject stamp;
    ServerEventsManager::getInstance()->subscribe(
        ServerEvent::MESSAGE_ROOM, &stamp, [&](ServerEvent&) { arrivedAt = clock.nsecsElapsed(); }, 2);
    qint64 appendedAt = 0;
    qint64 frameAt = 0;
    QObject::connect(window, &QQuickWindow::frameSwapped, &stamp, [&] { frameAt = clock.nsecsElapsed(); });
    QObject::connect(chat->textAreaChat(), &ConversationModel::countChanged, &stamp,
                     [&] { appendedAt = clock.nsecsElapsed(); });
    for (int i = 0; sender && i < messages; ++i) {
        const int before = chat->textAreaChat()->count();
        QElapsedTimer t;
        t.start();
        sender->send(
            protocol::ChatRoomService::SEND_MESSAGE,
            {sender->tokenValue(), amf::Value::number(roomId),
             amf::Value::string(QStringLiteral("<HTML><P><FONT COLOR=\"#000000\" SIZE=\"12\"><B>m%1</B>"
                                               "</FONT></P></HTML>")
                                    .arg(i))});
        const bool shown = test::waitFor([&] { return chat->textAreaChat()->count() > before; }, 5000);
        modelMs.push_back((appendedAt - arrivedAt) / 1e6);
        if (!shown) {
            std::printf("message %d: not shown\n", i);
            break;
        }
        // The first frame put on screen after the paragraph was added.
        window->requestUpdate();
        if (!test::waitFor([&] { return frameAt > appendedAt; }, 5000)) {
            std::printf("message %d: no frame\n", i);
            break;
        }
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
    server.stop();
    std::fflush(stdout);
    // The figures are out; the process-wide singletons need no orderly teardown here.
    std::_Exit(0);
}
