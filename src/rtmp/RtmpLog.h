#pragma once

#include <QLoggingCategory>

// One category per class that logs; enable with QT_LOGGING_RULES="brivo.rtmp.*=true".
Q_DECLARE_LOGGING_CATEGORY(lcRtmpHandshake)    // "brivo.rtmp.handshake"
Q_DECLARE_LOGGING_CATEGORY(lcRtmpChunk)        // "brivo.rtmp.chunk"
Q_DECLARE_LOGGING_CATEGORY(lcRtmpSession)      // "brivo.rtmp.session"
Q_DECLARE_LOGGING_CATEGORY(lcRtmpConnection)   // "brivo.rtmp.connection"
Q_DECLARE_LOGGING_CATEGORY(lcRtmpStream)       // "brivo.rtmp.stream"
Q_DECLARE_LOGGING_CATEGORY(lcRtmpSharedObject) // "brivo.rtmp.sharedobject"
Q_DECLARE_LOGGING_CATEGORY(lcRtmpServer)       // "brivo.rtmp.server"
Q_DECLARE_LOGGING_CATEGORY(lcRtmpRelay)        // "brivo.rtmp.relay"
