#include "AcceptLoop.h"

#include <QSocketNotifier>
#include <QTcpServer>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>

namespace brivo::rtmp {

AcceptLoop::AcceptLoop(QTcpServer* server, Accepted onAccepted, Failing onFailing, int retryMs,
                       QObject* parent)
    : QObject(parent)
    , m_onAccepted(std::move(onAccepted))
    , m_onFailing(std::move(onFailing)) {
    server->pauseAccepting();
    m_notifier = std::make_unique<QSocketNotifier>(server->socketDescriptor(), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, this, &AcceptLoop::acceptAll);
    m_retry.setSingleShot(true);
    m_retry.setInterval(retryMs);
    QObject::connect(&m_retry, &QTimer::timeout, this, [this] {
        m_notifier->setEnabled(true);
        acceptAll(); // the waiting connections do not announce themselves again
    });
}

AcceptLoop::~AcceptLoop() = default;

void AcceptLoop::acceptAll() {
    const int fd = int(m_notifier->socket());
    // Bounded, so that a flood of connections does not hold up everything else on this thread.
    for (int i = 0; i < 256; ++i) {
        const int d = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (d >= 0) {
            m_failing = false;
            m_onAccepted(d);
            continue;
        }
        const int error = errno;
        if (error == EINTR || error == ECONNABORTED || error == EPROTO)
            continue;
        if (error == EAGAIN || error == EWOULDBLOCK)
            return;
        // Out of descriptors or memory (or worse): what is open goes on; accept again shortly.
        if (!std::exchange(m_failing, true) && m_onFailing)
            m_onFailing(QString::fromLocal8Bit(std::strerror(error)));
        m_notifier->setEnabled(false);
        m_retry.start();
        return;
    }
}

} // namespace brivo::rtmp
