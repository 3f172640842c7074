#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QtGlobal>

namespace brivo::rtmp {

/// RTMP message type ids.
namespace MessageType {
constexpr quint8 SetChunkSize = 1;
constexpr quint8 Abort = 2;
constexpr quint8 Acknowledgement = 3;
constexpr quint8 UserControl = 4;
constexpr quint8 WindowAckSize = 5;
constexpr quint8 SetPeerBandwidth = 6;
constexpr quint8 Audio = 8;
constexpr quint8 Video = 9;
constexpr quint8 DataAmf3 = 15;
constexpr quint8 SharedObjectAmf3 = 16;
constexpr quint8 CommandAmf3 = 17;
constexpr quint8 DataAmf0 = 18;
constexpr quint8 SharedObjectAmf0 = 19;
constexpr quint8 CommandAmf0 = 20;
constexpr quint8 Aggregate = 22;

constexpr bool isMedia(quint8 t) {
    return t == Audio || t == Video || t == Aggregate;
}
constexpr bool isProtocolControl(quint8 t) {
    return t >= SetChunkSize && t <= SetPeerBandwidth;
}
} // namespace MessageType

/// User Control event ids (message type 4).
namespace UserControlEvent {
constexpr quint16 StreamBegin = 0;
constexpr quint16 StreamEof = 1;
constexpr quint16 StreamDry = 2;
constexpr quint16 SetBufferLength = 3;
constexpr quint16 StreamIsRecorded = 4;
constexpr quint16 PingRequest = 6;
constexpr quint16 PingResponse = 7;
} // namespace UserControlEvent

/// Conventional chunk stream ids of our writers (receivers route by stream id and type only).
namespace ChunkStream {
constexpr quint32 Control = 2;
constexpr quint32 Command = 3;
constexpr quint32 StreamCommand = 5;
constexpr quint32 Audio = 6;
constexpr quint32 Video = 7;
} // namespace ChunkStream

/// One whole RTMP message. The timestamp is 32-bit milliseconds and wraps.
struct Message {
    quint8 typeId = 0;
    quint32 streamId = 0;
    quint32 timestamp = 0;
    quint32 chunkStreamId = ChunkStream::Command;
    QByteArray payload;
};

/// The sub-messages of an aggregate message (type 22), with the aggregate's stream id and
/// timestamps shifted by the aggregate's timestamp; nested aggregates and a cut tail are dropped.
QList<Message> splitAggregate(const Message& aggregate);

} // namespace brivo::rtmp

Q_DECLARE_METATYPE(brivo::rtmp::Message)
