#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class QSocketNotifier;
class QTcpServer;

namespace brivo::rtmp {

/// Accepts the connections of a listening QTcpServer itself. Qt's socket engine keeps the first
/// error it meets for good, so once an accept has met "try again" (the end of every burst), running
/// out of descriptors reads as "try again" as well and the listener spins on it. Here a resource
/// error pauses accepting for a while, and is reported once per run of failures.
class AcceptLoop : public QObject {
    Q_OBJECT
public:
    using Accepted = std::function<void(qintptr descriptor)>;
    using Failing = std::function<void(const QString& error)>;

    /// The server must be listening and outlive the loop; its own accepting is switched off.
    AcceptLoop(QTcpServer* server, Accepted onAccepted, Failing onFailing, int retryMs = 250,
               QObject* parent = nullptr);
    ~AcceptLoop() override;

private:
    void acceptAll();

    std::unique_ptr<QSocketNotifier> m_notifier;
    Accepted m_onAccepted;
    Failing m_onFailing;
    QTimer m_retry;
    bool m_failing = false;
};

} // namespace brivo::rtmp
