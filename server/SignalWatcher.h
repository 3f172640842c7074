#pragma once

#include <QObject>

class QSocketNotifier;

namespace brivo::server {

/// Turns SIGINT and SIGTERM into a Qt signal on the event loop. The handler only writes one
/// byte to a pipe; everything else happens when the notifier reads it.
class SignalWatcher : public QObject {
    Q_OBJECT
public:
    explicit SignalWatcher(QObject* parent = nullptr);
    ~SignalWatcher() override;
    bool isValid() const { return m_notifier != nullptr; }

signals:
    void terminationRequested(int signalNumber);

private:
    void readPipe();
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace brivo::server
