// Handshake grammar:
//   C0/S0 = U8 version (3)
//   C1/S1 = U32 time · U32 version (0 = plain) · 1528 random bytes          (1536 bytes)
//   C2/S2 = 1536 bytes: echo of the peer's C1/S1 (plain), or 1504 random bytes followed by a
//           32-byte HMAC-SHA256 signature keyed with HMAC(full key, peer's C1/S1 digest) (digest)
//   Digest form of C1/S1: the 32-byte HMAC-SHA256 (first 30/36 key bytes) of the packet without
//   those 32 bytes sits at (sum of bytes [8..11]) % 728 + 12 (scheme 0) or
//   (sum of bytes [772..775]) % 728 + 776 (scheme 1).
//   Order: client C0+C1 → server S0+S1+S2 → client C2. Chunks may follow at once.
#include "Handshake.h"

#include "RtmpLog.h"

#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QtEndian>

namespace brivo::rtmp {

namespace {

constexpr quint8 Version = 3;
constexpr int DigestSize = 32;

// Appended to the text keys when the full form is asked for. Byte 9 is zero, so the length 32 has
// to be passed wherever this is turned into a QByteArray, or the copy would stop there.
const char keyTail[32] = {'\xF0', '\xEE', '\xC2', '\x4A', '\x80', '\x68', '\xBE', '\xE8',
                          '\x2E', '\x00', '\xD0', '\xD1', '\x02', '\x9E', '\x7E', '\x57',
                          '\x6E', '\xEC', '\x5D', '\x2D', '\x29', '\x80', '\x6F', '\xAB',
                          '\x93', '\xB8', '\xE6', '\x36', '\xCF', '\xEB', '\x31', '\xAE'};

QByteArray randomBytes(int n) {
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator* g = QRandomGenerator::global();
    for (int i = 0; i < n; ++i)
        b[i] = char(g->bounded(256));
    return b;
}

QByteArray hmac(const QByteArray& data, const QByteArray& key) {
    return QMessageAuthenticationCode::hash(data, key, QCryptographicHash::Sha256);
}

// Builds a whole 1536-byte C1 or S1: big-endian time, the four version bytes as given, then 1528
// random bytes. Any digest must be imprinted afterwards, since it covers all of these.
QByteArray packetHead(quint32 time, const char version[4]) {
    QByteArray p(8, 0);
    qToBigEndian(time, p.data());
    memcpy(p.data() + 4, version, 4);
    return p + randomBytes(Handshake::PacketSize - 8);
}

/// Writes the digest into the packet with the given key; returns its position.
int imprint(QByteArray& packet, int scheme, const QByteArray& key) {
    // The position depends only on four bytes that lie outside the digest area, so the receiver
    // finds the same place after the digest has been written.
    const int pos = HandshakeDigest::offset(packet, scheme);
    const QByteArray digest = HandshakeDigest::compute(packet, pos, key);
    memcpy(packet.data() + pos, digest.constData(), DigestSize);
    return pos;
}

// Makes a signed C2 or S2: 1504 random bytes plus 32 of signature. The inner HMAC takes the peer's
// digest as data and the full key as key; its result then keys the outer one. Swapping the
// arguments would give a signature the peer cannot match.
QByteArray signedEcho(const QByteArray& peerDigest, const QByteArray& fullKey) {
    QByteArray p = randomBytes(Handshake::PacketSize - DigestSize);
    return p + hmac(p, hmac(peerDigest, fullKey));
}

quint32 uptimeMs() {
    // Wall-clock milliseconds cut to their low 32 bits, so the value wraps about every 49.7 days.
    return quint32(QDateTime::currentMSecsSinceEpoch());
}

} // namespace

namespace HandshakeDigest {

int offset(const QByteArray& packet, int scheme) {
    const int base = scheme == 0 ? 8 : 772;
    // Read as unsigned: with signed chars, bytes above 127 would make the sum, and so the offset,
    // wrong or negative.
    const uchar* p = reinterpret_cast<const uchar*>(packet.constData()) + base;
    const int sum = p[0] + p[1] + p[2] + p[3];
    // Four bytes of 200 sum to 800; 800 % 728 = 72, giving 84 for scheme 0 and 848 for scheme 1.
    // The largest results are 739 and 1503, so the 32 digest bytes end by 771 or 1535 and stay
    // inside the packet.
    return sum % 728 + base + 4;
}

QByteArray compute(const QByteArray& packet, int pos, const QByteArray& key) {
    QByteArray data = packet.left(pos) + packet.mid(pos + DigestSize);
    return hmac(data, key);
}

int findValid(const QByteArray& packet, const QByteArray& key) {
    // Must come before offset(), which reads up to byte 775 without checking the size.
    if (packet.size() != Handshake::PacketSize)
        return -1;
    for (int scheme : {1, 0}) {
        const int pos = offset(packet, scheme);
        if (compute(packet, pos, key) == packet.mid(pos, DigestSize))
            return scheme;
    }
    return -1;
}

// The short form (30 bytes) keys the digest inside C1; the full form (62 bytes) keys the signature
// in C2.
QByteArray playerKey(bool full) {
    QByteArray k("Genuine Adobe Flash Player 001");
    return full ? k + QByteArray(keyTail, 32) : k;
}

// Counterpart for the server: 36 bytes for the digest in S1, 68 for the signature in S2.
QByteArray serverKey(bool full) {
    QByteArray k("Genuine Adobe Flash Media Server 001");
    return full ? k + QByteArray(keyTail, 32) : k;
}

} // namespace HandshakeDigest

Handshake::Handshake(Role role, ClientMode mode)
    : m_role(role)
    , m_mode(mode) {}

void Handshake::fail(const QString& reason) {
    m_state = State::Failed;
    m_error = reason;
    m_in.clear();
}

void Handshake::releaseBuffers() {
    m_in = QByteArray();
    m_c1 = QByteArray();
    m_s1 = QByteArray();
}

QByteArray Handshake::takeRemainder() {
    QByteArray r = std::move(m_remainder);
    m_remainder = QByteArray();
    return r;
}

QByteArray Handshake::start() {
    // A repeated call returns nothing, so C1 is generated once and m_c1 stays equal to what was
    // sent.
    if (m_role == Role::Server || m_step != 0)
        return {};
    static const char plainVersion[4] = {0, 0, 0, 0};
    static const char clientVersion[4] = {9, 0, 124, 2};
    m_c1 = packetHead(0, m_mode == ClientMode::Digest ? clientVersion : plainVersion);
    if (m_mode == ClientMode::Digest)
        imprint(m_c1, 0, HandshakeDigest::playerKey(false));
    m_step = 1;
    return QByteArray(1, char(Version)) + m_c1;
}

QByteArray Handshake::feed(QByteArrayView data) {
    if (m_state == State::Failed)
        return {};
    if (m_state == State::Done) {
        // Late bytes already belong to the chunk stream; they queue here until takeRemainder() is
        // called.
        m_remainder.append(data.data(), data.size());
        return {};
    }
    // Never buffer beyond what the handshake can use.
    m_in.append(data.data(), data.size());
    return m_role == Role::Client ? feedClient() : feedServer();
}

QByteArray Handshake::feedClient() {
    QByteArray out;
    // If start() was not called first, C0+C1 go out at the front of this answer.
    if (m_step == 0)
        out = start();
    if (m_step == 1) {
        if (m_in.size() < 1 + PacketSize)
            return out;
        if (quint8(m_in[0]) != Version) {
            fail(QStringLiteral("server answered version %1").arg(quint8(m_in[0])));
            return {};
        }
        m_s1 = m_in.mid(1, PacketSize);
        m_in.remove(0, 1 + PacketSize);
        // The plain echo is the default, kept also when S1 has a version but no digest that
        // validates.
        QByteArray c2 = m_s1;
        if (m_mode == ClientMode::Digest && m_s1[4] != 0) {
            const int scheme = HandshakeDigest::findValid(m_s1, HandshakeDigest::serverKey(false));
            if (scheme >= 0) {
                m_peerDigest = true;
                const int pos = HandshakeDigest::offset(m_s1, scheme);
                c2 = signedEcho(m_s1.mid(pos, DigestSize), HandshakeDigest::playerKey(true));
            }
        }
        out += c2;
        m_step = 2;
    }
    if (m_step == 2) {
        if (m_in.size() < PacketSize)
            return out;
        const QByteArray s2 = m_in.left(PacketSize);
        if (m_peerDigest) {
            // Scheme 0 is fixed here because start() imprints C1 with scheme 0; the two must
            // change together.
            const int pos = HandshakeDigest::offset(m_c1, 0);
            const QByteArray key = hmac(m_c1.mid(pos, DigestSize), HandshakeDigest::serverKey(true));
            if (hmac(s2.left(PacketSize - DigestSize), key) != s2.right(DigestSize)) {
                fail(QStringLiteral("server signature does not match"));
                return {};
            }
        } else if (s2.mid(8) != m_c1.mid(8)) {
            qCDebug(lcRtmpHandshake) << "S2 is not an echo of C1";
        }
        m_remainder = m_in.mid(PacketSize);
        m_in.clear();
        m_state = State::Done;
    }
    return out;
}

QByteArray Handshake::makeServerReply() {
    static const char plainVersion[4] = {0, 0, 0, 0};
    static const char serverVersion[4] = {13, 14, 10, 13};
    const bool versioned = m_c1.mid(4, 4) != QByteArray(4, 0);
    int scheme = -1;
    if (versioned)
        scheme = HandshakeDigest::findValid(m_c1, HandshakeDigest::playerKey(false));
    QByteArray s1, s2;
    if (scheme >= 0) {
        m_peerDigest = true;
        s1 = packetHead(uptimeMs(), serverVersion);
        imprint(s1, 0, HandshakeDigest::serverKey(false));
        // The client's digest is read with the scheme it used, while our own S1 is imprinted with
        // scheme 0 whatever the client chose.
        const int pos = HandshakeDigest::offset(m_c1, scheme);
        s2 = signedEcho(m_c1.mid(pos, DigestSize), HandshakeDigest::serverKey(true));
    } else {
        if (versioned)
            qCDebug(lcRtmpHandshake) << "versioned C1 without a valid digest; answering with an echo";
        s1 = packetHead(uptimeMs(), plainVersion);
        s2 = m_c1;
    }
    m_s1 = s1;
    return QByteArray(1, char(Version)) + s1 + s2;
}

QByteArray Handshake::feedServer() {
    QByteArray out;
    if (m_step == 0) {
        if (m_in.isEmpty())
            return out;
        // Checked on the first byte, so a wrong version fails without waiting for all 1537 bytes.
        if (quint8(m_in[0]) != Version) {
            fail(QStringLiteral("client asked for version %1").arg(quint8(m_in[0])));
            return {};
        }
        if (m_in.size() < 1 + PacketSize)
            return out;
        m_c1 = m_in.mid(1, PacketSize);
        m_in.remove(0, 1 + PacketSize);
        out = makeServerReply();
        m_step = 1;
    }
    if (m_step == 1) {
        // C2 is awaited by length only; its content is not compared. If one feed brings C0, C1, C2
        // and 20 more bytes, the reply is still returned, the state is Done and those 20 bytes
        // become the remainder.
        if (m_in.size() < PacketSize)
            return out;
        m_remainder = m_in.mid(PacketSize);
        m_in.clear();
        m_state = State::Done;
    }
    return out;
}

} // namespace brivo::rtmp
