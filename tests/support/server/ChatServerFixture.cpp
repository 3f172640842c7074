/*
 * Brings up a demo server for each test, sorts its rooms by kind and hands out clients that are
 * connected, logged in or already in a room. SetUp() settles certificate and trust before the
 * start, and the client helpers build on each other, from connectClient() through guest() or
 * member() to guestIn() or memberIn(). m_clients owns the clients, which go before the server
 * stops.
 */
#include "ChatServerFixture.h"

#include "server/storage/ChatStore.h"

namespace brivo::test {

void ChatServerFixture::SetUp() {
    ASSERT_TRUE(m_dir.isValid());
    QString error;
    if (m_tls) {
        ASSERT_TRUE(m_host.serveTestCertificate(&error)) << error.toStdString();
        m_trust = std::make_unique<TrustTestAuthority>();
    }
    ASSERT_TRUE(m_host.start(&error)) << error.toStdString();
    for (const QVariant& r : m_server.store().rooms().all(QString())) {
        const QVariantMap room = r.toMap();
        const int id = room.value("id").toInt();
        // A password outranks a limit: a room with a password and max_users 3 is the password
        // room. Without one, 1 to 5 makes the small room, while 0 or 6 lands in m_rooms.
        if (!room.value("password").toString().isEmpty())
            m_passwordRoom = id;
        else if (room.value("max_users").toInt() > 0 && room.value("max_users").toInt() <= 5)
            m_smallRoom = id;
        else
            m_rooms.append(id);
    }
    ASSERT_GE(m_rooms.size(), 2);
    ASSERT_NE(m_passwordRoom, 0);
    ASSERT_NE(m_smallRoom, 0);
}

void ChatServerFixture::TearDown() {
    m_clients.clear();
    m_host.stop();
    m_trust.reset();
}

void ChatServerFixture::restartWith(const server::ServerLimits& limits) {
    // Pointers handed out earlier end here; the room ids from SetUp() are kept, not read again.
    m_clients.clear();
    m_options.limits = limits;
    m_options.demo = false;
    QString error;
    ASSERT_TRUE(m_host.restart(&error)) << error.toStdString();
}

TestChatClient* ChatServerFixture::connectClient() {
    m_clients.push_back(std::make_unique<TestChatClient>(clientUrl()));
    // Stays valid when m_clients grows: the vector moves the owning pointers, not the clients.
    TestChatClient* c = m_clients.back().get();
    EXPECT_TRUE(c->open());
    return c;
}

TestChatClient* ChatServerFixture::guest(const QString& nickname) {
    TestChatClient* c = connectClient();
    EXPECT_TRUE(c->loginGuest(nickname)) << nickname.toStdString();
    return c;
}

TestChatClient* ChatServerFixture::member(const QString& login) {
    TestChatClient* c = connectClient();
    EXPECT_TRUE(c->loginMember(login, kPassword)) << login.toStdString();
    return c;
}

TestChatClient* ChatServerFixture::guestIn(const QString& nickname, int roomId) {
    TestChatClient* c = guest(nickname);
    EXPECT_TRUE(c->enter(roomId).isValid());
    return c;
}

TestChatClient* ChatServerFixture::memberIn(const QString& login, int roomId) {
    TestChatClient* c = member(login);
    EXPECT_TRUE(c->enter(roomId).isValid());
    return c;
}

} // namespace brivo::test
