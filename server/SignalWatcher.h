#pragma once

#include <QObject>

class QSocketNotifier;

namespace brivo::server {

/// Turns SIGINT and SIGTERM (and SIGHUP) into Qt signals on the event loop. The handler only writes one
/// byte to a pipe; everything else happens when the notifier reads it.
class SignalWatcher : public QObject {
    Q_OBJECT
public:
    explicit SignalWatcher(QObject* parent = nullptr);
    ~SignalWatcher() override;
    bool isValid() const { return m_notifier != nullptr; }

signals:
    void terminationRequested(int signalNumber);
    /// SIGHUP: read the certificate again.
    void reloadRequested();

private:
    void readPipe();
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace brivo::server
