#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace brivo::rtmp {

enum class Role { Client, Server };

/// The version-3 handshake as a byte-in/byte-out state machine, for either role.
/// The client sends the plain form (or, optionally, the digest form); the server answers both,
/// with a signed reply to a valid digest C1 and an echo otherwise.
class Handshake {
public:
    enum class State { InProgress, Done, Failed };
    enum class ClientMode { Plain, Digest };

    explicit Handshake(Role role, ClientMode mode = ClientMode::Plain);

    /// Bytes to send first (C0+C1 for the client; nothing for the server).
    QByteArray start();
    /// Consumes received bytes; returns the bytes to send in answer. When the state turns Done,
    /// bytes that followed the handshake are kept in remainder().
    QByteArray feed(QByteArrayView data);

    State state() const { return m_state; }
    const QString& error() const { return m_error; }
    QByteArray takeRemainder();
    /// Frees the packets kept for checking: once done, an idle connection should not hold them.
    void releaseBuffers();
    /// Server: the client's C1 carried a valid digest. Client: the server's S1 did.
    bool peerUsedDigest() const { return m_peerDigest; }

    static constexpr int PacketSize = 1536;

private:
    QByteArray feedClient();
    QByteArray feedServer();
    QByteArray makeServerReply();
    void fail(const QString& reason);

    Role m_role;
    ClientMode m_mode;
    State m_state = State::InProgress;
    int m_step = 0;
    QByteArray m_in;
    QByteArray m_c1; ///< what we sent (client) or received (server) as C1
    QByteArray m_s1;
    QByteArray m_remainder;
    QString m_error;
    bool m_peerDigest = false;
};

/// Digest helpers, shared by both roles and the tests.
namespace HandshakeDigest {
/// Digest offset for scheme 0 (base 8) or 1 (base 772) inside a 1536-byte packet.
int offset(const QByteArray& packet, int scheme);
/// HMAC-SHA256 over the packet without the 32 digest bytes at pos.
QByteArray compute(const QByteArray& packet, int pos, const QByteArray& key);
/// Scheme whose digest validates with key, or -1.
int findValid(const QByteArray& packet, const QByteArray& key);
QByteArray playerKey(bool full);
QByteArray serverKey(bool full);
} // namespace HandshakeDigest

} // namespace brivo::rtmp
