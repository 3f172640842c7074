#pragma once

#include "BrivoApp.h"
#include "BrivoAppStartup.h"
#include "chat/client/Globals.h"
#include "chat/client/LocalCache.h"
#include "chat/client/LocalPreferenceStore.h"
#include "chat/client/Options.h"
#include "chat/client/SoundType.h"
#include "chat/client/managers/InfoMessagesManager.h"
#include "chat/client/managers/LoginManager.h"
#include "chat/client/managers/Red5CommandNetConnectionManager.h"
#include "chat/client/managers/RoomsManager.h"
#include "chat/client/managers/ServerEventsManager.h"
#include "chat/client/managers/SoundsManager.h"
#include "chat/client/models/ChatRoom.h"
#include "chat/client/models/ClientListModel.h"
#include "media/AudioMixer.h"
#include "media/SoundClips.h"
#include "preloader/Config.h"
#include "protocol/RemoteMethods.h"
#include "server/ChatServer.h"
#include "server/storage/ChatStore.h"
#include "server/storage/OptionStore.h"
#include "views/Home.h"
#include "views/Login.h"
#include "views/main/ChatView.h"
#include "views/main/RoomsView.h"
#include "views/support/GlobalMessageHolder.h"
#include "views/support/GlobalMessageView.h"
#include "views/users/UserLists.h"

#include "InProcessServer.h"
#include "TestChatClient.h"
#include "TestSupport.h"
#include "TestTls.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace brivo::test {

inline constexpr const char* kPassword = InProcessServer::kDemoPassword;

// The application's screens against brivo-server in process; the other user is a plain RTMP
// client, as a second copy of the application would be.
class SessionE2E : public ::testing::Test {
protected:
    // One session per test, also when the cases share a process; nothing outlives the test.
    static void resetSession() { Singletons::resetAll(); }

    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        resetSession();
        LocalPreferenceStore::setStorageDirectory(m_dir.path() + "/prefs");
        m_host.options().http = true;
        m_savedTls = QSslConfiguration::defaultConfiguration();
        QString error;
        if (m_tls) {
            // RTMPS and HTTPS beside the plain listeners; the client is configured with both
            // secure addresses and, when it trusts it, the test authority as its CA file.
            ASSERT_TRUE(m_host.serveTestCertificate(&error)) << error.toStdString();
            if (m_trustTestAuthority) {
                Config::getInstance()->setCaFile(TestCertificates::get().caFile);
                ASSERT_TRUE(Config::getInstance()->applyTlsTrust());
            }
        }
        ASSERT_TRUE(m_host.start(&error)) << error.toStdString();

        Config::getInstance()->setServerAddress(m_server.webBase());
        Config::getInstance()->setRed5Address(m_tls ? m_server.rtmpsUrl() : m_server.rtmpUrl());
        if (m_tls && m_trustTestAuthority)
            m_peerTrust = std::make_unique<TrustTestAuthority>(); // and so do the peers
        SoundsManager::getInstance()->setOutput(&media::SoundClips::prepareMp3,
                                                [this](const SoundsManager::Clip& clip, const QString& name) {
                                                    return media::SoundClips::start(&m_mixer, clip, name);
                                                });
        m_app = BrivoApp::getInstance();
        QSignalSpy started(m_app->startup(), &BrivoAppStartup::startupSettingsReceived);
        m_app->start();
        if (m_tls && !m_trustTestAuthority)
            return; // the connection is refused; the test looks at how
        ASSERT_TRUE(started.wait(5000)) << "no start-up settings";
    }

    void TearDown() override {
        resetSession();
        m_peers.clear();
        m_host.stop();
        m_peerTrust.reset();
        QSslConfiguration::setDefaultConfiguration(m_savedTls);
    }

    /// The same server comes back on these ports and its data (after m_server.stop()).
    void startAgainOn(quint16 rtmpPort, quint16 httpPort) {
        m_host.options().rtmpPort = rtmpPort;
        m_host.options().httpPort = httpPort;
        m_host.options().demo = false;
        QString error;
        ASSERT_TRUE(m_host.start(&error)) << error.toStdString();
    }

    /// The peers' address: RTMPS in a TLS session.
    QString peerUrl() const { return m_tls ? m_server.rtmpsUrl() : m_server.rtmpUrl(); }

    // The local user logs in through the login screen and reaches his first room.
    void loginAsGuest(const QString& nickname) {
        QSignalSpy entered(m_app, &BrivoApp::firstRoomEntered);
        Login* login = m_app->login();
        login->setGuest(true);
        login->setUsername(nickname);
        login->loginButton();
        ASSERT_EQ(login->currentState(), "stateLoggingIn");
        ASSERT_TRUE(entered.wait(5000)) << "no first room";
        ASSERT_EQ(m_app->currentState(), "home");
        ASSERT_TRUE(RoomsManager::getInstance()->currentRoom());
    }

    // A member logs in through the login screen and reaches his first room.
    void loginAsMember(const QString& name) {
        QSignalSpy entered(m_app, &BrivoApp::firstRoomEntered);
        Login* login = m_app->login();
        login->setGuest(false);
        login->setUsername(name);
        login->setPassword(QString::fromLatin1(kPassword));
        login->loginButton();
        ASSERT_TRUE(entered.wait(5000)) << "no first room";
        ASSERT_EQ(m_app->currentState(), "home");
    }

    TestChatClient* peerGuest(const QString& nickname) {
        m_peers.push_back(std::make_unique<TestChatClient>(peerUrl()));
        auto* c = m_peers.back().get();
        EXPECT_TRUE(c->open());
        EXPECT_TRUE(c->loginGuest(nickname));
        return c;
    }

    TestChatClient* peerMember(const QString& login) {
        m_peers.push_back(std::make_unique<TestChatClient>(peerUrl()));
        auto* c = m_peers.back().get();
        EXPECT_TRUE(c->open());
        EXPECT_TRUE(c->loginMember(login, kPassword));
        return c;
    }

    // The admin, a plain RTMP client, enters the local user's room; null unless the room shows it.
    TestChatClient* adminEnters(qint32 roomId) {
        auto* admin = peerMember("admin");
        admin->enter(roomId);
        if (!waitFor([&] { return shownContains("admin has entered the room."); }))
            return nullptr;
        return admin;
    }

    // The admin's moderation call on the local user in the room; `extra` follows the target's id.
    bool moderateMe(TestChatClient* admin, const char* method, qint32 roomId, amf::ValueList extra = {}) {
        const qint32 me = Options::getInstance()->userId();
        amf::ValueList args{admin->tokenValue(), amf::Value::number(roomId), admin->idValue(),
                            amf::Value::number(me)};
        return admin->call(method, args + extra).ok;
    }

    ChatView* chat() const { return m_app->home()->chat(); }
    QStringList plainShown() const {
        QStringList out;
        for (const QString& p : chat()->textAreaChat()->paragraphs())
            out << QString(p).remove(QRegularExpression("<[^>]*>")).replace("&amp;", "&");
        return out;
    }
    bool shownContains(const QString& text) const { return plainShown().join('\n').contains(text); }

    /// Set before SetUp: the session runs over RTMPS and HTTPS; the client trusts the test
    /// authority through its CA file unless m_trustTestAuthority is cleared.
    bool m_tls = false;
    bool m_trustTestAuthority = true;
    QSslConfiguration m_savedTls;
    std::unique_ptr<TrustTestAuthority> m_peerTrust;
    QTemporaryDir m_dir;
    InProcessServer m_host{m_dir.path() + "/server"};
    server::ChatServer& m_server = m_host.server();
    media::AudioMixer m_mixer{media::AudioMixer::Output::Manual};
    BrivoApp* m_app = nullptr;
    std::vector<std::unique_ptr<TestChatClient>> m_peers;
};

} // namespace brivo::test
