#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>

namespace brivo::test {

/// Runs the event loop until pred() holds or timeoutMs passes; returns pred().
bool waitFor(const std::function<bool()>& pred, int timeoutMs = 5000);

/// Bytes from hex text; spaces and newlines are ignored ("02 00 03 66 6f 6f").
QByteArray fromHex(const char* hex);

/// The source tree's root (for fixtures), from BRIVO_SOURCE_DIR.
QString sourceDir();

/// Collects the log lines written (by any thread) while it lives, debug lines of brivo.* included,
/// each as "category: message".
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    QStringList lines() const;
    /// The lines that contain text.
    QStringList matching(const QString& text) const;

private:
    QtMessageHandler m_previous;
};

} // namespace brivo::test
