/*
 * Runs both sides of the RTMP handshake in memory, with no sockets. A helper passes each side's
 * output to the other until both are Done, and tests then look at states, digest flags and
 * leftover bytes. Where the exact packets matter, a test feeds one side by hand and cuts up the
 * server's reply, which is one version byte followed by S1 and S2 of PacketSize each.
 */
#include "rtmp/Handshake.h"

#include <gtest/gtest.h>

using namespace brivo::rtmp;

namespace {

/// Shuttles bytes between a client and a server until both finish; returns false on a failure.
bool run(Handshake& client, Handshake& server, const QByteArray& clientTail = {},
         const QByteArray& serverTail = {}) {
    QByteArray toServer = client.start();
    QByteArray toClient;
    bool sentClientTail = false, sentServerTail = false;
    // Ten rounds are the limit, so a handshake that stalls without reaching Failed ends in false
    // instead of hanging the test.
    for (int round = 0; round < 10; ++round) {
        if (!toServer.isEmpty()) {
            toClient += server.feed(toServer);
            toServer.clear();
        }
        if (server.state() == Handshake::State::Done && !sentServerTail) {
            toClient += serverTail;
            sentServerTail = true;
        }
        if (!toClient.isEmpty()) {
            toServer += client.feed(toClient);
            toClient.clear();
        }
        // The client's tail goes behind whatever feed just returned, so both reach the server in
        // one call and it must split them itself.
        if (client.state() == Handshake::State::Done && !sentClientTail) {
            toServer += clientTail;
            sentClientTail = true;
        }
        if (client.state() == Handshake::State::Failed || server.state() == Handshake::State::Failed)
            return false;
        // Empty queues are part of success: a tail queued in this round still has to be fed to its
        // receiver before remainders can be checked.
        if (client.state() == Handshake::State::Done && server.state() == Handshake::State::Done &&
            toServer.isEmpty() && toClient.isEmpty())
            return true;
    }
    return false;
}

} // namespace

TEST(Handshake, ClientModesAgainstServerRole) {
    for (const auto mode : {Handshake::ClientMode::Plain, Handshake::ClientMode::Digest}) {
        const bool digest = mode == Handshake::ClientMode::Digest;
        SCOPED_TRACE(digest ? "digest" : "plain");
        Handshake client(Role::Client, mode);
        Handshake server(Role::Server);
        // Chunk bytes that follow at once must survive as the remainder on both sides.
        ASSERT_TRUE(run(client, server, QByteArray("from-client"), QByteArray("from-server")));
        EXPECT_EQ(server.peerUsedDigest(), digest);
        EXPECT_EQ(client.peerUsedDigest(), digest);
        EXPECT_EQ(server.takeRemainder(), QByteArray("from-client"));
        EXPECT_EQ(client.takeRemainder(), QByteArray("from-server"));
    }
}

TEST(Handshake, ServerSignsS1ForDigestClientsOnly) {
    for (const bool digest : {false, true}) {
        Handshake client(Role::Client, digest ? Handshake::ClientMode::Digest : Handshake::ClientMode::Plain);
        Handshake server(Role::Server);
        const QByteArray c0c1 = client.start();
        const QByteArray reply = server.feed(c0c1);
        ASSERT_EQ(reply.size(), 1 + 2 * Handshake::PacketSize);
        EXPECT_EQ(reply[0], char(3));
        const QByteArray s1 = reply.mid(1, Handshake::PacketSize);
        const QByteArray s2 = reply.mid(1 + Handshake::PacketSize);
        if (digest) {
            // FFmpeg-style players look for the digest at scheme 0 with the 36-byte key.
            EXPECT_NE(s1[4], char(0));
            // findValid returns the number of the matching scheme, so 0 here is a hit on scheme 0
            // and not a "false".
            EXPECT_EQ(HandshakeDigest::findValid(s1, HandshakeDigest::serverKey(false)), 0);
        } else {
            // Bytes 4 to 7 come after the four-byte time field and stay zero when S1 carries no
            // digest.
            EXPECT_EQ(s1.mid(4, 4), QByteArray(4, 0));
            EXPECT_EQ(s2, c0c1.mid(1)); // plain: S2 echoes C1
        }
    }
}

TEST(Handshake, VersionedC1WithoutDigestGetsAnEcho) {
    QByteArray c1(Handshake::PacketSize, 'x');
    c1[4] = 9; // versioned, but no valid digest anywhere
    Handshake server(Role::Server);
    const QByteArray reply = server.feed(QByteArray(1, 3) + c1);
    ASSERT_EQ(reply.size(), 1 + 2 * Handshake::PacketSize);
    EXPECT_FALSE(server.peerUsedDigest());
    EXPECT_EQ(reply.mid(1 + Handshake::PacketSize), c1);
}

TEST(Handshake, RefusesOtherVersionsAndForgedSignatures) {
    for (const char* first : {"\x06", "\x08", "G"}) { // RTMPE variants, an HTTP request
        Handshake server(Role::Server);
        // Only 101 bytes are fed, far short of a full packet, so the refusal has to come from the
        // first byte alone.
        server.feed(QByteArray(first, 1) + QByteArray(100, 'a'));
        EXPECT_EQ(server.state(), Handshake::State::Failed) << int(first[0]);
    }
    Handshake client(Role::Client);
    client.start();
    client.feed(QByteArray(1, 6) + QByteArray(Handshake::PacketSize, 0));
    EXPECT_EQ(client.state(), Handshake::State::Failed);

    // A digest client refuses an S2 whose signature does not match.
    Handshake digestClient(Role::Client, Handshake::ClientMode::Digest);
    Handshake server(Role::Server);
    QByteArray reply = server.feed(digestClient.start());
    // The last byte belongs to S2, and XOR with a nonzero value changes it whatever it was. S0 and
    // S1 stay intact, so the signature is the only thing that can fail.
    reply[reply.size() - 1] = char(reply[reply.size() - 1] ^ 0x55);
    digestClient.feed(reply);
    EXPECT_EQ(digestClient.state(), Handshake::State::Failed);
}
