#pragma once

#include "InProcessServer.h"
#include "TestChatClient.h"
#include "TestSupport.h"
#include "TestTls.h"
#include "server/ChatCore.h"
#include "server/storage/ChatStore.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace brivo::test {

/// A demo-seeded server in process on port 0 and the test clients talking to it.
class ChatServerFixture : public ::testing::Test {
protected:
    static constexpr const char* kPassword = InProcessServer::kDemoPassword;

    void SetUp() override;
    void TearDown() override;

    /// A connected client that has not logged in.
    TestChatClient* connectClient();
    /// A connected, logged-in guest (or member when password is given), in no room yet.
    TestChatClient* guest(const QString& nickname);
    TestChatClient* member(const QString& login);
    /// Logged in and in the room.
    TestChatClient* guestIn(const QString& nickname, int roomId);
    TestChatClient* memberIn(const QString& login, int roomId);

    /// Room ids of the demo site: an open one, another open one, the password room, the small one.
    int lobby() const { return m_rooms.value(0); }
    int otherRoom() const { return m_rooms.value(1); }
    int passwordRoom() const { return m_passwordRoom; }
    int smallRoom() const { return m_smallRoom; }

    server::ChatServer& server() { return m_server; }
    /// Where the test clients connect: the RTMPS address when m_tls, else the plain one.
    QString clientUrl() const { return m_tls ? m_server.rtmpsUrl() : m_server.rtmpUrl(); }
    /// Starts the server again on the same data folder with other limits.
    void restartWith(const server::ServerLimits& limits);

    /// Set before SetUp: the server also serves RTMPS and HTTPS (the test certificate), the
    /// process trusts the test authority and the clients connect over RTMPS.
    bool m_tls = false;
    std::unique_ptr<TrustTestAuthority> m_trust;
    QTemporaryDir m_dir;
    InProcessServer m_host{m_dir.path()};
    /// m_host's options for its next start, and its server.
    server::ChatServerOptions& m_options = m_host.options();
    server::ChatServer& m_server = m_host.server();
    std::vector<std::unique_ptr<TestChatClient>> m_clients;
    QList<int> m_rooms; // rooms without password and limit
    int m_passwordRoom = 0;
    int m_smallRoom = 0;
};

} // namespace brivo::test
