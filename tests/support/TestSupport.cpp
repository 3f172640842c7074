/*
 * Helpers that let tests follow asynchronous Qt code. One pumps the event loop until a condition
 * holds; a capture object installs a message handler that appends to one process-wide list under a
 * mutex. Because each new capture empties that list, two captures must not overlap. The rest
 * decodes hex text and finds the source tree.
 */
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QMutex>
#include <QThread>

namespace brivo::test {

bool waitFor(const std::function<bool()>& pred, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        if (deadline.hasExpired())
            return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents() leaves deferred deletions pending at this level, so objects given
        // deleteLater() go only through this call.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!pred())
            QThread::usleep(200);
    }
    return true;
}

namespace {
QMutex g_logMutex;
QStringList g_logLines;

void captureLine(QtMsgType, const QMessageLogContext& context, const QString& message) {
    QMutexLocker lock(&g_logMutex);
    g_logLines.append(QString::fromLatin1(context.category ? context.category : "default") +
                      QStringLiteral(": ") + message);
}
} // namespace

LogCapture::LogCapture() {
    {
        // Emptied before the handler goes in, so lines of an earlier capture never show up in this
        // one.
        QMutexLocker lock(&g_logMutex);
        g_logLines.clear();
    }
    QLoggingCategory::setFilterRules(QStringLiteral("brivo.*.debug=true"));
    m_previous = qInstallMessageHandler(captureLine);
}

LogCapture::~LogCapture() {
    qInstallMessageHandler(m_previous);
    QLoggingCategory::setFilterRules(QString());
}

QStringList LogCapture::lines() const {
    QMutexLocker lock(&g_logMutex);
    return g_logLines;
}

QStringList LogCapture::matching(const QString& text) const {
    return lines().filter(text);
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
