#include "support/QueuedCall.h"

#include <QHash>
#include <QMutex>
#include <QThread>

namespace brivo::detail {

QueuedCallReceiver* queuedCallReceiver(QThread* thread) {
    static QMutex mutex;
    static QHash<QThread*, QueuedCallReceiver*> receivers;
    QMutexLocker lock(&mutex);
    if (QueuedCallReceiver* r = receivers.value(thread))
        return r;
    auto* r = new QueuedCallReceiver;
    r->moveToThread(thread);
    receivers.insert(thread, r);
    // Goes with its thread, from that thread, as the last thing it does.
    QObject::connect(
        thread, &QThread::finished, r,
        [thread, r] {
            {
                QMutexLocker lock(&mutex);
                receivers.remove(thread);
            }
            delete r;
        },
        Qt::DirectConnection);
    return r;
}

} // namespace brivo::detail
