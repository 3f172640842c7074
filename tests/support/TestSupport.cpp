#include "TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace brivo::test {

bool waitFor(const std::function<bool()>& pred, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        if (deadline.hasExpired())
            return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!pred())
            QThread::usleep(200);
    }
    return true;
}

QByteArray fromHex(const char* hex) {
    QByteArray text(hex);
    text.replace(' ', "").replace('\n', "");
    return QByteArray::fromHex(text);
}

QString sourceDir() {
    const QByteArray dir = qgetenv("BRIVO_SOURCE_DIR");
    return dir.isEmpty() ? QStringLiteral(BRIVO_SOURCE_DIR_DEFAULT) : QString::fromLocal8Bit(dir);
}

} // namespace brivo::test
