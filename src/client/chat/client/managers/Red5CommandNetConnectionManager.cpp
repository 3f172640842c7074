/*
 * Keeps one RTMP connection to the server going. openConnection() creates it, onNetStatus() sorts
 * its reports into success and loss, and a loss discards it and schedules another after a growing
 * delay. m_nc is null from a loss until the reconnect timer, retryNow() or a netConnection() call
 * opens the next. While connected, events of the shared channel are passed on as eventReceived and
 * two timers ping the server; pings left unanswered too long are handled like a reported loss.
 */
#include "chat/client/managers/Red5CommandNetConnectionManager.h"

#include "rtmp/Transport.h"

#include "ClientLog.h"
#include "chat/client/Options.h"
#include "chat/client/service/red5/DataRed5Service.h"
#include "protocol/RemoteMethods.h"
#include "util/TimeSource.h"

#include "chat/client/managers/rtmp/RtmpCommandConnection.h"

#include <QRandomGenerator>
#include <algorithm>
#include <memory>

namespace brivo {

namespace {

// Milliseconds. The first drives m_pingTimer2 and sendPing(), the second m_pingTimer and
// sendDataPing().
constexpr int PING_INTERVAL = 3000;
constexpr int DATA_PING_INTERVAL = 15000;
constexpr qint32 FIRST_DELAY = 1000;

Red5CommandNetConnectionManager::ConnectionFactory& factory() {
    static Red5CommandNetConnectionManager::ConnectionFactory f;
    return f;
}

CommandConnection* makeConnection() {
    if (const auto& f = factory())
        return f();
    return new RtmpCommandConnection();
}

} // namespace

// Takes effect at the next openConnection(); a connection already open is kept.
void Red5CommandNetConnectionManager::setConnectionFactory(ConnectionFactory f) {
    factory() = std::move(f);
}

Red5CommandNetConnectionManager::Red5CommandNetConnectionManager()
    : m_pingTimer2(TimeSource::instance()->createTimer(this))
    , m_pingTimer(TimeSource::instance()->createTimer(this))
    , m_reconnectTimer(TimeSource::instance()->createTimer(this)) {
    m_pingTimer2->setInterval(PING_INTERVAL);
    m_pingTimer->setInterval(DATA_PING_INTERVAL);
    m_reconnectTimer->setSingleShot(true);
    // Each timer gets its one tick handler here, once.
    connect(m_pingTimer2, &Timer::timeout, this, &Red5CommandNetConnectionManager::sendPing);
    connect(m_pingTimer, &Timer::timeout, this, &Red5CommandNetConnectionManager::sendDataPing);
    connect(m_reconnectTimer, &Timer::timeout, this, &Red5CommandNetConnectionManager::onReconnectTimer);
}

void Red5CommandNetConnectionManager::initialize() {
    openConnection();
}

// May open a connection during the reconnect wait; the timer keeps running and onReconnectTimer()
// then finds m_nc set and leaves it alone. The result may still be connecting, and is null when
// none could be made.
CommandConnection* Red5CommandNetConnectionManager::netConnection() {
    if (!m_nc)
        openConnection();
    return m_nc;
}

bool Red5CommandNetConnectionManager::isDisconnected() const {
    return !m_nc || !m_nc->isConnected();
}

void Red5CommandNetConnectionManager::openConnection() {
    CommandConnection* nc = makeConnection();
    if (!nc) {
        qCCritical(lcRed5CommandNetConnectionManager) << "no RTMP connection available in this build";
        return;
    }
    nc->setParent(this);
    // m_nc and the netStatus subscription are in place before connectTo(), so even a report raised
    // during that call is handled.
    m_nc = nc;
    // Server-invoked methods, answered with nothing.
    for (const char* name : protocol::ServerInvoked::ALL)
        nc->registerMethod(QLatin1String(name), [](const QVariantList&) {});
    connect(nc, &CommandConnection::netStatus, this, &Red5CommandNetConnectionManager::onNetStatus);
    nc->connectTo(Options::getInstance()->realtimeRed5());
    // A connection loss does not stop this timer, hence the check; sendPing() skips the ticks that
    // find no established connection.
    if (!m_pingTimer2->isActive())
        m_pingTimer2->start();
}

void Red5CommandNetConnectionManager::onNetStatus(const QString& code, const QString&,
                                                  const QString& description) {
    if (code == QLatin1String("NetConnection.Connect.Success")) {
        setSecurityFailure({});
        onConnectSuccess();
    } else if (code == QLatin1String("NetConnection.Connect.Failed") ||
               code == QLatin1String("NetConnection.Connect.Closed")) {
        if (rtmp::Transport::isTlsFailure(description)) {
            qCCritical(lcRed5CommandNetConnectionManager).noquote() << description;
            // Set before onConnectionLost(), so slots of disconnected() can already read the
            // reason. Later losses of another kind leave it standing; only a successful connection
            // clears it.
            setSecurityFailure(description);
        }
        onConnectionLost();
    } else if (code == QLatin1String("NetConnection.Call.Failed")) {
        qCCritical(lcRed5CommandNetConnectionManager).noquote() << description;
    }
}

void Red5CommandNetConnectionManager::setSecurityFailure(const QString& failure) {
    if (failure == m_securityFailure)
        return;
    m_securityFailure = failure;
    emit securityFailureChanged();
}

// -1 means that no reconnection is waiting. A timer that is due but has not fired yet gives 0: 300
// ms ahead yields 300, 50 ms overdue yields 0.
qint64 Red5CommandNetConnectionManager::msecsToReconnect() const {
    if (!m_reconnectTimer->isActive() || !m_reconnectAt.isValid())
        return -1;
    return std::max<qint64>(0, TimeSource::instance()->now().msecsTo(m_reconnectAt));
}

// Skips the rest of the wait but does not reset m_connectionDelay, so another failure waits for
// the already doubled time.
void Red5CommandNetConnectionManager::retryNow() {
    if (!m_reconnectTimer->isActive())
        return;
    m_reconnectTimer->stop();
    onReconnectTimer();
}

void Red5CommandNetConnectionManager::onConnectSuccess() {
    m_connectionDelay = FIRST_DELAY;
    m_lastAnswer = TimeSource::instance()->now();
    m_unansweredPings = 0;
    // Every connection has to prove anew that its server answers pings before sendPing() may judge
    // it by them.
    m_pingAnswered = false;
    if (m_nc) {
        m_nc->openEventChannel(QLatin1String(protocol::SHARED_OBJECT_NAME), true,
                               [this](const QString& method, const QVariantList& args) {
                                   if (method == QLatin1String(protocol::RECEIVE_EVENT) && !args.isEmpty())
                                       emit eventReceived(args.first());
                               });
    }
    // LoginManager repeats its login on this signal, so the event channel is requested before it,
    // and connected() follows after.
    emit established();
    m_pingTimer->start();
    emit connected();
}

void Red5CommandNetConnectionManager::onConnectionLost() {
    Options::getInstance()->setRelogin(true);
    if (CommandConnection* nc = m_nc) {
        // Unsubscribe first so the closing report of this connection is not handled again.
        disconnect(nc, nullptr, this, nullptr);
        nc->close();
        m_nc = nullptr;
        // Deferred because this can run inside a signal of the same object, when onNetStatus()
        // called it.
        nc->deleteLater();
    }
    // Takes up to a fifth off the delay at random, so clients that lost the server together do not
    // all return at once. With 1000, bounded(201) gives 0 to 200 and the wait is 800 to 1000 ms;
    // the next loss starts from 2000, and doubling stops at MAX_DELAY.
    const qint32 wait = m_connectionDelay - QRandomGenerator::global()->bounded(m_connectionDelay / 5 + 1);
    m_reconnectAt = TimeSource::instance()->now().addMSecs(wait);
    m_reconnectTimer->start(wait);
    m_connectionDelay = std::min(m_connectionDelay * 2, MAX_DELAY);
    m_pingTimer->stop();
    emit disconnected();
}

void Red5CommandNetConnectionManager::onReconnectTimer() {
    // A call during the wait may have opened a connection already: keep that one.
    if (m_nc)
        return;
    openConnection();
    emit reconnecting();
}

void Red5CommandNetConnectionManager::sendPing() {
    // Only on an established connection; nothing is queued or reported otherwise.
    if (!m_nc || !m_nc->isConnected())
        return;
    const QDateTime now = TimeSource::instance()->now();
    // Three pings out and ten seconds without an answer: a client starved of CPU ticks late and
    // sends fewer pings, so a late reading of a waiting answer is not taken for a hung server.
    // Only a server known to answer pings on this connection is judged by them.
    if (m_pingAnswered && m_unansweredPings >= 3 && m_lastAnswer.msecsTo(now) >= PING_TIMEOUT) {
        qCWarning(lcRed5CommandNetConnectionManager)
            << "the server left the pings unanswered for" << m_lastAnswer.msecsTo(now) << "ms";
        onConnectionLost();
        return;
    }
    QPointer<CommandConnection> nc = m_nc;
    ++m_unansweredPings;
    m_nc->call(QLatin1String(protocol::PING), {}, [this, nc](const QVariant&) {
        // An answer that belongs to a replaced connection must not vouch for the current one; the
        // QPointer turns null if that object was deleted.
        if (nc && nc == m_nc) {
            m_lastAnswer = TimeSource::instance()->now();
            m_unansweredPings = 0;
            m_pingAnswered = true;
        }
    });
}

// Runs only between a successful connection and its loss. Its answer does not touch the counters
// that sendPing() judges by.
void Red5CommandNetConnectionManager::sendDataPing() {
    DataRed5Service().ping();
}

} // namespace brivo
