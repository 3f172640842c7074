/*
 * Defines the RTMP logging categories with info as their lowest default level, so the qCDebug
 * lines in the other classes stay silent until a logging rule enables them.
 */
#include "RtmpLog.h"

Q_LOGGING_CATEGORY(lcRtmpHandshake, "brivo.rtmp.handshake", QtInfoMsg)
Q_LOGGING_CATEGORY(lcRtmpChunk, "brivo.rtmp.chunk", QtInfoMsg)
Q_LOGGING_CATEGORY(lcRtmpSession, "brivo.rtmp.session", QtInfoMsg)
Q_LOGGING_CATEGORY(lcRtmpConnection, "brivo.rtmp.connection", QtInfoMsg)
Q_LOGGING_CATEGORY(lcRtmpStream, "brivo.rtmp.stream", QtInfoMsg)
Q_LOGGING_CATEGORY(lcRtmpSharedObject, "brivo.rtmp.sharedobject", QtInfoMsg)
Q_LOGGING_CATEGORY(lcRtmpServer, "brivo.rtmp.server", QtInfoMsg)
Q_LOGGING_CATEGORY(lcRtmpRelay, "brivo.rtmp.relay", QtInfoMsg)
