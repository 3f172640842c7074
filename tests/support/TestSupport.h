#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace brivo::test {

/// Runs the event loop until pred() holds or timeoutMs passes; returns pred().
bool waitFor(const std::function<bool()>& pred, int timeoutMs = 5000);

/// Bytes from hex text; spaces and newlines are ignored ("02 00 03 66 6f 6f").
QByteArray fromHex(const char* hex);

/// The source tree's root (for fixtures), from BRIVO_SOURCE_DIR.
QString sourceDir();

} // namespace brivo::test
