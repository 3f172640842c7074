#include "DesktopNotifications.h"

#include "chat/client/LocalPreferenceStore.h"
#include "views/Home.h"

#include "ScreenFixture.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

using namespace brivo;
using namespace brivo::test;

namespace {

// The desktop's notification service as the test's own bus shows it: it records each Notify and
// answers with the next id.
class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        QString summary, body;
        QStringList actions;
        QVariantMap hints;
    };
    QList<Shown> shown;

public slots:
    uint Notify(const QString&, uint, const QString&, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap& hints, int) {
        shown.append({summary, body, actions, hints});
        return uint(shown.size());
    }
};

// A private session bus: dbus-daemon on a socket in a temporary folder, for this test alone.
class PrivateBus {
public:
    PrivateBus() {
        const QString socket = m_dir.path() + "/bus";
        m_daemon.start("dbus-daemon", {"--session", "--nofork", "--nopidfile",
                                       "--address=unix:path=" + socket, "--print-address=1"});
        if (m_daemon.waitForStarted(5000) && m_daemon.waitForReadyRead(5000))
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus() {
        QDBusConnection::disconnectFromBus("service");
        QDBusConnection::disconnectFromBus("client");
        m_daemon.terminate();
        m_daemon.waitForFinished(3000);
    }
    QString address() const { return m_address; }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};

} // namespace

class DesktopNotificationsTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        ASSERT_TRUE(m_store.isValid());
        LocalPreferenceStore::setStorageDirectory(m_store.path());
        ASSERT_FALSE(m_bus.address().isEmpty()) << "dbus-daemon did not start";
        QDBusConnection service = QDBusConnection::connectToBus(m_bus.address(), "service");
        ASSERT_TRUE(service.isConnected());
        ASSERT_TRUE(service.registerObject("/org/freedesktop/Notifications", &m_service,
                                           QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(service.registerService("org.freedesktop.Notifications"));
        m_notifications = app::DesktopNotifications::instance();
        m_notifications->setEnabled(true);
        m_notifications->setBus(QDBusConnection::connectToBus(m_bus.address(), "client"));
        m_notifications->setWindow(&m_window);
    }

    // The service's click on the notification of that id.
    void click(uint id) {
        QDBusMessage signal = QDBusMessage::createSignal("/org/freedesktop/Notifications",
                                                         "org.freedesktop.Notifications", "ActionInvoked");
        signal << id << QStringLiteral("default");
        QDBusConnection::connectToBus(m_bus.address(), "service").send(signal);
    }

    QTemporaryDir m_store;
    PrivateBus m_bus;
    FakeNotificationService m_service;
    QWindow m_window; // never shown: not active, as a window in the background
    app::DesktopNotifications* m_notifications = nullptr;
};

// A private message, a call and a mention while the window is in the background each raise a
// notification naming the sender; a click on the message's raises the window and opens the chat.
TEST_F(DesktopNotificationsTest, PrivateMessageCallAndMentionWhileInTheBackground) {
    Home home;
    deliver(ServerEvent::MESSAGE_PRIVATE, R"(<HTML><P><B>are you there?</B></P></HTML>)", 8, kLocalId, 0);
    ASSERT_TRUE(test::waitFor([this] { return m_service.shown.size() == 1; }));
    EXPECT_EQ(m_service.shown[0].summary, "Private message from bob");
    EXPECT_EQ(m_service.shown[0].body, "are you there?");
    EXPECT_EQ(m_service.shown[0].actions.value(0), "default");
    EXPECT_EQ(m_service.shown[0].hints.value("category").toString(), "im.received");
    EXPECT_EQ(home.currentState(), "normal");

    deliver(ServerEvent::INVITE_PRIVATEVOICE, QString(), 9, kLocalId, 0);
    ASSERT_TRUE(test::waitFor([this] { return m_service.shown.size() == 2; }));
    EXPECT_EQ(m_service.shown[1].summary, "carol is calling you");
    EXPECT_EQ(m_service.shown[1].hints.value("category").toString(), "call.incoming");

    // The nickname as a word, in any case, mentions; inside another word it does not.
    for (const char* text : {"<HTML><P>welcome, Alice!</P></HTML>", "<HTML><P>malice aforethought</P></HTML>",
                             "<HTML><P>alice</P></HTML>"})
        deliver(ServerEvent::MESSAGE_ROOM, QString::fromLatin1(text), 8, kRoomId, 1);
    ASSERT_TRUE(test::waitFor([this] { return m_service.shown.size() == 4; }));
    EXPECT_EQ(m_service.shown[2].summary, "bob mentioned you in Lobby");
    EXPECT_EQ(m_service.shown[2].body, "welcome, Alice!");
    EXPECT_EQ(m_service.shown[3].body, "alice");

    // The click on the private message's notification: the window comes up, the chat opens.
    home.closePrivateChat();
    click(1);
    ASSERT_TRUE(test::waitFor([&] { return home.currentState() == "privateChat"; }));
    EXPECT_EQ(home.privateChatTitle(), "Private chat with bob");
    EXPECT_TRUE(m_window.isVisible());
}

// Nothing is shown while the window is active, nor when the user switched notifications off; the
// switch is kept on the device.
TEST_F(DesktopNotificationsTest, NoneWhileActiveOrSwitchedOff) {
    m_window.show();
    m_window.requestActivate();
    ASSERT_TRUE(test::waitFor([this] { return m_window.isActive(); }));
    deliver(ServerEvent::MESSAGE_PRIVATE, "<HTML><P>hi</P></HTML>", 8, kLocalId, 0);
    // Another window takes the focus.
    QWindow other;
    other.show();
    other.requestActivate();
    ASSERT_TRUE(test::waitFor([this] { return !m_window.isActive(); }));
    m_notifications->setEnabled(false);
    deliver(ServerEvent::MESSAGE_PRIVATE, "<HTML><P>hi</P></HTML>", 8, kLocalId, 0);
    EXPECT_EQ(LocalPreferenceStore::getStore("tesk_chat")->value("desktopNotifications").toBool(), false);
    m_notifications->setEnabled(true);
    deliver(ServerEvent::MESSAGE_PRIVATE, "<HTML><P>the one shown</P></HTML>", 8, kLocalId, 0);
    ASSERT_TRUE(test::waitFor([this] { return m_service.shown.size() == 1; }));
    QTest::qWait(50);
    ASSERT_EQ(m_service.shown.size(), 1);
    EXPECT_EQ(m_service.shown[0].body, "the one shown");
}

#include "DesktopNotificationsTest.moc"
