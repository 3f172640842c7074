#pragma once

#include <QString>

namespace brivo {

/// Kinds of chat server; the RTMP chat server application is the only one.
struct ServerType {
    static inline const QString SERVER_RED5 = QStringLiteral("red5");
};

} // namespace brivo
