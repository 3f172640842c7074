#pragma once

#include "Message.h"

#include "amf/AmfValue.h"

namespace brivo::rtmp {

/// Shared-object event types.
namespace SoEvent {
constexpr quint8 Use = 1;
constexpr quint8 Release = 2;
constexpr quint8 RequestChange = 3;
constexpr quint8 Change = 4;
constexpr quint8 Success = 5;
constexpr quint8 SendMessage = 6;
constexpr quint8 Status = 7;
constexpr quint8 Clear = 8;
constexpr quint8 Remove = 9;
constexpr quint8 RequestRemove = 10;
constexpr quint8 UseSuccess = 11;
} // namespace SoEvent

/// One event. Fields used by type: key+value (RequestChange, Change), key (Success, Remove,
/// RequestRemove), method+args (SendMessage), key=code and value=level string (Status).
struct SharedObjectEvent {
    quint8 type = 0;
    QString key;
    amf::Value value;
    QString method;
    amf::ValueList args;
};

/// A shared-object message (type 19, or 16 with a leading byte).
struct SharedObjectMessage {
    QString name;
    quint32 version = 0;
    bool persistent = false;
    QList<SharedObjectEvent> events;
};

namespace SharedObjectCodec {
/// Type 19 for Amf0, type 16 (values AVM+-switched) for Amf3.
Message encode(const SharedObjectMessage& so, amf::Encoding encoding);
/// Accepts 19 and 16; a Change carrying several pairs becomes one event per pair.
bool decode(const Message& m, SharedObjectMessage& out, QString* error = nullptr);
} // namespace SharedObjectCodec

} // namespace brivo::rtmp
