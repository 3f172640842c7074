/*
 * Runs brivo-server as a child process and keeps a set of guest logins open against it. start()
 * launches the process, retrying on other ports, then opens one connection per guest and blocks
 * until the logins have finished or one has failed. The replies arrive as callbacks that fill
 * m_tokens, m_answered and m_refusal, and the wait in start() watches the last two. The ping timer
 * and the stream name come only after that wait succeeds. stop() ends the timer, the connections
 * and the process, and the destructor calls it too.
 */
#include "AppServer.h"

#include "protocol/RemoteMethods.h"
#include "rtmp/NetConnection.h"

#include <QDateTime>
#include <QDir>
#include <QUuid>

namespace brivo::bench {

using brivo::amf::Value;
using namespace brivo::interop;

AppServer::AppServer() {
    // The client's keep-alive: the server closes a login connection that stays silent.
    m_ping.setInterval(3000);
    QObject::connect(&m_ping, &QTimer::timeout, &m_ping, [this] {
        for (auto& c : m_logins)
            if (c->isConnected())
                c->call(QString::fromLatin1(protocol::PING), {});
    });
}

AppServer::~AppServer() {
    stop();
}

bool AppServer::start(const QString& program, const QString& dataDir, int guests, QString* error,
                      const QString& certFile, const QString& keyFile) {
    QDir().mkpath(dataDir);
    // Only the relay's publish line (to know when the stream is live); the rest of the info log
    // would cost the server CPU the other relays do not spend.
    const QByteArray rules = qgetenv("QT_LOGGING_RULES");
    // This changes our own environment, which a child process inherits by default, so the old
    // value is kept in rules and put back after the loop.
    qputenv("QT_LOGGING_RULES", "brivo.*.info=false;brivo.rtmp.relay.debug=true");
    // A port picked free can be taken before the server binds it: try a few.
    bool up = false;
    for (int attempt = 0; attempt < 3 && !up; ++attempt) {
        m_port = freePort();
        // All the benchmark's clients come from one address: lift the per-address limit.
        QStringList args{QStringLiteral("--data"),
                         dataDir,
                         QStringLiteral("--demo"),
                         QStringLiteral("--rtmp"),
                         QStringLiteral("127.0.0.1:%1").arg(m_port),
                         QStringLiteral("--no-http"),
                         QStringLiteral("--limit"),
                         QStringLiteral("connectionsPerAddress=0")};
        m_tlsPort = 0;
        if (!certFile.isEmpty()) {
            m_tlsPort = freePort();
            args << QStringLiteral("--rtmps") << QStringLiteral("127.0.0.1:%1").arg(m_tlsPort)
                 << QStringLiteral("--cert") << certFile << QStringLiteral("--key") << keyFile;
        }
        args << m_extraArgs;
        // An attempt counts only if the process starts, prints its line within 30 seconds and is
        // still running after that; one that printed and then exited is tried again on a new port.
        up = m_process.start(program, args) && m_process.waitForOutput("brivo-server:", 30000) &&
             m_process.isRunning();
        if (!up)
            m_process.stop();
    }
    // A null value means the variable was not set before, so it is removed. This comes before the
    // check of up so that a failed start restores it as well.
    if (rules.isNull())
        qunsetenv("QT_LOGGING_RULES");
    else
        qputenv("QT_LOGGING_RULES", rules);
    if (!up) {
        *error = QString::fromStdString(describe());
        return false;
    }

    // One empty slot per guest, because replies can come in any order and each writes to its own
    // index.
    m_tokens = QList<QString>(guests);
    m_answered = 0;
    m_refusal.clear();
    for (int i = 0; i < guests; ++i) {
        auto c = std::make_unique<rtmp::NetConnection>();
        rtmp::NetConnection* nc = c.get();
        // An error status does not raise m_answered; setting m_refusal is what ends the wait
        // below.
        QObject::connect(nc, &rtmp::NetConnection::netStatus, nc, [this, i](const rtmp::NetStatus& s) {
            if (s.level == QLatin1String("error") && m_refusal.isEmpty())
                m_refusal = QStringLiteral("guest %1: %2 %3").arg(i).arg(s.code, s.description);
        });
        nc->connectTo(appUrl());
        const Value login = Value::array({Value::string(QStringLiteral("bench%1").arg(i)), Value::number(0),
                                          Value::string(QStringLiteral("false"))});
        nc->call(
            QString::fromLatin1(protocol::ChatClientService::LOGIN_GUEST), {login},
            [this, i, nc](const Value& r) {
                m_tokens[i] = r.member("accessToken").toString();
                if (m_tokens[i].isEmpty()) {
                    ++m_answered;
                    if (m_refusal.isEmpty())
                        m_refusal =
                            QStringLiteral("guest %1 refused: %2").arg(i).arg(r.member("message").toString());
                    return;
                }
                enterStartupRoom(nc, i);
            });
        m_logins.push_back(std::move(c));
    }
    // A refusal ends the wait early too, hence the second test. On a plain timeout the message
    // gives the progress, such as 3 of 5. The process and connections then stay up until stop() or
    // the destructor.
    if (!waitUntil([&] { return m_answered == guests || !m_refusal.isEmpty(); }, 60000) ||
        !m_refusal.isEmpty()) {
        *error = m_refusal.isEmpty()
                     ? QStringLiteral("%1 of %2 guest logins answered").arg(m_answered).arg(guests)
                     : m_refusal;
        return false;
    }
    m_ping.start();
    m_streamName = QStringLiteral("brivo-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    return true;
}

// A webcam plays only for those in its publisher's room: every guest takes the site's startup
// room as a client does (initial data, registration, room switch); the login counts as answered
// once it is in.
void AppServer::enterStartupRoom(rtmp::NetConnection* nc, int i) {
    const Value token = Value::string(m_tokens[i]);
    auto fail = [this, i](const QString& step) {
        ++m_answered;
        if (m_refusal.isEmpty())
            m_refusal = QStringLiteral("guest %1: %2 failed").arg(i).arg(step);
    };
    nc->call(QString::fromLatin1(protocol::ChatClientService::GET_INITIAL_DATA), {Value::array({token})},
             [this, nc, token, fail](const Value& data) {
                 const Value id = data.member("localClientId");
                 const Value room = data.member("startupRoomId");
                 if (room.isNull())
                     return fail(QStringLiteral("initial data"));
                 const Value now = Value::date(QDateTime::currentDateTimeUtc());
                 // No reply handler here: the guest's outcome rests on the reply to the room
                 // switch, sent right after with the same token, id and time.
                 nc->call(QString::fromLatin1(protocol::ChatClientService::REGISTER_CHAT_CLIENT),
                          {Value::array({token, id, Value::boolean(false), now})});
                 nc->call(QString::fromLatin1(protocol::ChatRoomsService::SWITCH_ROOM),
                          {Value::array({token, id, Value::null(), room, now})},
                          [this, fail](const Value& r) {
                              if (r.isNull())
                                  return fail(QStringLiteral("room switch"));
                              ++m_answered;
                          });
             });
}

// The tokens are kept, so redact() still masks them in messages built after the stop. The
// destructor calls this again after an explicit stop.
void AppServer::stop() {
    m_ping.stop();
    m_logins.clear();
    m_process.stop();
}

QString AppServer::appUrl() const {
    return QStringLiteral("rtmp://127.0.0.1:%1/%2")
        .arg(m_port)
        .arg(QLatin1String(protocol::APPLICATION_NAME));
}

QString AppServer::tlsAppUrl() const {
    return m_tlsPort ? QStringLiteral("rtmps://127.0.0.1:%1/%2")
                           .arg(m_tlsPort)
                           .arg(QLatin1String(protocol::APPLICATION_NAME))
                     : QString();
}

QString AppServer::newStreamName() {
    m_streamName = QStringLiteral("brivo-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    return m_streamName;
}

// Looks for the relay's publish line in the server's log, which start() enables through the
// logging rules. The closing quote keeps a longer name from matching.
bool AppServer::waitForPublisher(const QString& name, int timeoutMs) {
    return m_process.waitForError(QStringLiteral("publish \"%1\"").arg(name).toUtf8(), timeoutMs);
}

QString AppServer::redact(QString text) const {
    // Empty slots are skipped because replacing an empty string would insert the mask around each
    // character.
    for (const QString& t : m_tokens)
        if (!t.isEmpty())
            text.replace(t, QStringLiteral("<token>"));
    return text;
}

} // namespace brivo::bench
