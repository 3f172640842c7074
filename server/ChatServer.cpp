/*
 * Builds and tears down the whole server in one object. start() opens and seeds the store, reads
 * the TLS files, then makes the application, the RTMP server and the web server, later parts being
 * handed pointers or references to earlier ones. A step that fails goes through one exit that
 * logs, reports and undoes what was built, so the object ends either running or empty. stop()
 * takes the parts down in reverse. core() needs a started server, while the port, URL and control
 * methods fall back to 0, an empty string or no action.
 */
#include "server/ChatServer.h"

#include "server/web/UploadStore.h"

#include "rtmp/RtmpServer.h"
#include "rtmp/StreamRelay.h"
#include "rtmp/Transport.h"
#include "server/ChatApplication.h"
#include "server/ChatCore.h"
#include "server/ServerLog.h"
#include "server/storage/ChatStore.h"
#include "server/storage/DemoSeeder.h"
#include "server/web/UploadStore.h"
#include "server/web/WebServer.h"

#include <QDir>
#include <QTextStream>

namespace brivo::server {

ChatServer::ChatServer(QObject* parent)
    : QObject(parent) {}

ChatServer::~ChatServer() {
    stop();
}

// Valid only between a successful start() and stop(): m_app is null at other times and is not
// checked here.
ChatCore& ChatServer::core() {
    return m_app->core();
}

bool ChatServer::start(const ChatServerOptions& o, QString* error) {
    // Starting again on a running server takes the old one down first, which frees its ports and
    // database for the new options.
    stop();
    // The message is already built when this runs, so it may quote m_rtmp->errorString() although
    // stop() then destroys m_rtmp.
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        qCCritical(lcChatServer).noquote() << why;
        stop();
        return false;
    };
    // mkpath() creates missing parent folders too and succeeds when the folder already exists.
    if (o.dataDir.isEmpty() || !QDir().mkpath(o.dataDir))
        return fail(QStringLiteral("cannot use the data folder \"%1\"").arg(o.dataDir));
    m_store = std::make_unique<ChatStore>();
    QString why;
    if (!m_store->open(o.dataDir, &why))
        return fail(QStringLiteral("cannot open the database: %1").arg(why));
    const QString assets = o.assetsDir.isEmpty() ? DemoSeeder::defaultAssetsDir() : o.assetsDir;
    if (o.demo) {
        QTextStream out(stdout);
        // False alone is no failure here: only a false that also filled in the reason ends the
        // start.
        if (!DemoSeeder::seedIfEmpty(*m_store, out, assets, &why) && !why.isEmpty())
            return fail(QStringLiteral("cannot seed the demo site: %1").arg(why));
        // Runs at each demo start, whether or not the database was seeded this time.
        DemoSeeder::installAssets(assets, o.dataDir);
    } else if (!DemoSeeder::seedBaseIfEmpty(*m_store)) {
        return fail(QStringLiteral("cannot create the basic groups"));
    }

    // Guest accounts end with their sessions; these were left by a crash.
    if (const int left = m_store->users().removeGuests(); left > 0)
        qCInfo(lcChatServer) << "removed" << left << "guest accounts of an earlier run";
    // The store hands over only the names; the files themselves are deleted from the data folder
    // here.
    for (const QString& name : m_store->uploads().takeOrphans())
        UploadStore::remove(o.dataDir, name);
    // One certificate pair serves both TLS listeners, and it is loaded before any port is opened.
    const bool tls = o.rtmps || o.https;
    QSslConfiguration tlsConfig;
    if (tls) {
        if (o.certFile.isEmpty() || o.keyFile.isEmpty())
            return fail(QStringLiteral("RTMPS and HTTPS need --cert FILE and --key FILE"));
        if (!rtmp::Transport::loadServerConfiguration(o.certFile, o.keyFile, &tlsConfig, &why))
            return fail(QStringLiteral("cannot use the certificate: %1").arg(why));
        // Kept once the pair has loaded, so that reloadCertificate() can read the same files
        // again.
        m_certFile = o.certFile;
        m_keyFile = o.keyFile;
    }
    // Without this check nobody could log in: plain RTMP would be refused and no secure listener
    // would exist.
    if (o.secureLoginsOnly && !o.rtmps)
        return fail(QStringLiteral("logins over secure connections only need an RTMPS listener"));
    if (!o.rtmp && !o.rtmps)
        return fail(QStringLiteral("neither RTMP nor RTMPS would be served"));
    m_app = std::make_unique<ChatApplication>(*m_store, o.dataDir, o.limits);
    m_app->core().setSecureLoginsOnly(o.secureLoginsOnly);
    rtmp::ServerConfig config;
    config.maxConnections = o.limits.maxConnections;
    config.maxConnectionsPerAddress = o.limits.connectionsPerAddress;
    config.session.maxQueuedBytes = o.limits.outgoingQueueBytes;
    // The budget is one shared object, so copies of the session settings draw on the same total. A
    // limit of 0 creates none.
    if (o.limits.outgoingTotalBytes > 0)
        config.session.budget = std::make_shared<rtmp::OutgoingBudget>(o.limits.outgoingTotalBytes);
    // Caps the thread count: 200 becomes 64, while 8 stays 8.
    config.ioThreads = qMin(o.limits.ioThreads, 64);
    config.connectionsPerIoThread = o.limits.connectionsPerIoThread;
    m_rtmp = std::make_unique<rtmp::RtmpServer>(m_app.get(), config);
    // The RTMP server needs the application to be constructed, so the way back is set afterwards,
    // yet before listening, when the first client may arrive.
    m_app->attach(m_rtmp.get());
    if (o.rtmp && !m_rtmp->listen(o.rtmpAddress, o.rtmpPort))
        return fail(QStringLiteral("cannot listen for RTMP on %1:%2: %3")
                        .arg(o.rtmpAddress.toString())
                        .arg(o.rtmpPort)
                        .arg(m_rtmp->errorString()));
    if (o.rtmps && !m_rtmp->listenTls(o.rtmpsAddress, o.rtmpsPort, tlsConfig))
        return fail(QStringLiteral("cannot listen for RTMPS on %1:%2: %3")
                        .arg(o.rtmpsAddress.toString())
                        .arg(o.rtmpsPort)
                        .arg(m_rtmp->errorString()));

    if (o.http || o.https) {
        m_web = std::make_unique<WebServer>(*m_store, *m_app, assets);
        RequestGuard::Limits web;
        web.maxConnections = o.limits.webMaxConnections;
        web.perAddress = o.limits.webConnectionsPerAddress;
        // The options count in seconds, the guard in milliseconds: 15 becomes 15000.
        web.headerTimeoutMs = o.limits.webHeaderTimeoutSeconds * 1000;
        web.idleTimeoutMs = o.limits.webIdleTimeoutSeconds * 1000;
        m_web->setConnectionLimits(web);
        m_web->setUploadQuota(o.limits.uploadQuotaBytes);
        // The limits and the quota are set before this, so they hold from the first request on.
        if (o.http && !m_web->listen(o.httpAddress, o.httpPort))
            return fail(QStringLiteral("cannot listen for HTTP on %1:%2")
                            .arg(o.httpAddress.toString())
                            .arg(o.httpPort));
        if (o.https && !m_web->listenTls(o.httpsAddress, o.httpsPort, tlsConfig))
            return fail(QStringLiteral("cannot listen for HTTPS on %1:%2")
                            .arg(o.httpsAddress.toString())
                            .arg(o.httpsPort));
        // Asked for only after listening, because a port given as 0 is known only then.
        m_app->core().setWebBase(m_web->baseUrl());
    } else {
        // No web server runs in this case, so the address comes straight from the HTTP options.
        m_app->core().setWebBase(
            QStringLiteral("http://%1:%2/server").arg(o.httpAddress.toString()).arg(o.httpPort));
    }
    // Zero counts as a given value and wins over the stored option; only a negative number falls
    // back to it, and then to 30.
    const int keepAlive = o.keepAliveSeconds >= 0
                              ? o.keepAliveSeconds
                              : static_cast<int>(m_store->options().number(OptionKey::KeepAliveSeconds, 30));
    m_app->core().liveness().setKeepAliveSeconds(keepAlive);
    // An unused listener gives an empty URL; trimmed() removes the blank that join() leaves beside
    // it.
    qCInfo(lcChatServer).noquote() << "listening on" << QStringList{rtmpUrl(), rtmpsUrl()}.join(' ').trimmed()
                                   << "and" << webBase();
    return true;
}

bool ChatServer::reloadCertificate(QString* error) {
    QString why = QStringLiteral("no certificate is in use");
    QSslConfiguration tls;
    // The new files are loaded into a local configuration, so a failure leaves the listeners as
    // they were. The tests stop at the first that holds, so the preset reason stays when nothing
    // was loaded.
    if (!m_rtmp || m_certFile.isEmpty() ||
        !rtmp::Transport::loadServerConfiguration(m_certFile, m_keyFile, &tls, &why)) {
        qCWarning(lcChatServer).noquote() << "certificate not reloaded:" << why;
        if (error)
            *error = why;
        return false;
    }
    if (m_rtmp->tlsPort())
        m_rtmp->setTlsConfiguration(tls);
    if (m_web)
        m_web->setTlsConfiguration(tls);
    qCInfo(lcChatServer).noquote() << "certificate reloaded from" << m_certFile << "; it expires"
                                   << tls.localCertificate().expiryDate().toString(Qt::ISODate);
    return true;
}

// Users go before what they use: the web server refers to the application and the store, the RTMP
// server to the application. close() runs while m_app still exists. Each step copes with a null
// part, so this also cleans up after a start that failed halfway.
void ChatServer::stop() {
    m_web.reset();
    if (m_rtmp)
        m_rtmp->close();
    m_rtmp.reset();
    m_app.reset();
    if (m_store)
        m_store->close();
    m_store.reset();
}

int ChatServer::rtmpConnectionCount() const {
    return m_rtmp ? int(m_rtmp->connections().size()) : 0;
}

quint16 ChatServer::rtmpPort() const {
    return m_rtmp ? m_rtmp->serverPort() : 0;
}
quint16 ChatServer::httpPort() const {
    return m_web ? m_web->port() : 0;
}
quint16 ChatServer::rtmpsPort() const {
    return m_rtmp ? m_rtmp->tlsPort() : 0;
}
quint16 ChatServer::httpsPort() const {
    return m_web ? m_web->tlsPort() : 0;
}

// A port of 0 means that the listener is off, hence the empty string.
QString ChatServer::rtmpsUrl() const {
    return m_rtmp && rtmpsPort()
               ? QStringLiteral("rtmps://%1:%2/brivo").arg(m_rtmp->tlsAddress().toString()).arg(rtmpsPort())
               : QString();
}

QString ChatServer::rtmpUrl() const {
    return m_rtmp && rtmpPort()
               ? QStringLiteral("rtmp://%1:%2/brivo").arg(m_rtmp->serverAddress().toString()).arg(rtmpPort())
               : QString();
}

QString ChatServer::webBase() const {
    return m_app ? m_app->core().webBase() : QString();
}

// Only the connection is closed; the session is not ended here. A session without a connection id
// counts as not connected.
bool ChatServer::dropConnection(Id userId) {
    const Session* s = m_app ? m_app->core().sessions().byUser(userId) : nullptr;
    if (!s || !s->connectionId)
        return false;
    m_app->closeConnection(s->connectionId);
    return true;
}

// The receiver is a user id or a room id depending on the scope. A scope that is neither personal
// nor room goes to everyone, with the receiver passed along.
void ChatServer::pushEvent(int scope, const QString& type, const amf::Value& body, Id sender, Id receiver) {
    if (!m_app)
        return;
    EventRouter& events = m_app->core().events();
    switch (scope) {
    case static_cast<int>(Scope::Personal):
        events.toUser(receiver, type, body, sender);
        break;
    case static_cast<int>(Scope::Room):
        events.toRoom(receiver, type, body, sender);
        break;
    default:
        events.toAll(type, body, sender, receiver);
    }
}

void ChatServer::setStreamForwarding(const QString& streamName, bool on) {
    if (m_rtmp)
        m_rtmp->streams()->setForwarding(streamName, on);
}

void ChatServer::advanceClock(qint64 ms) {
    if (m_app)
        m_app->core().advanceClock(ms);
}

} // namespace brivo::server
