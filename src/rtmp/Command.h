#pragma once

#include "Message.h"

#include "amf/AmfValue.h"

namespace brivo::rtmp {

/// One command message: name, transaction id, command object, arguments.
struct Command {
    QString name;
    double transactionId = 0;
    amf::Value commandObject = amf::Value::null();
    amf::ValueList args;
};

/// Command messages (20, and 17 = leading 0 byte, name and txn in AMF0, each further value
/// AVM+-switched) and data messages (18, and 15 = leading 0 byte then as 18).
namespace CommandCodec {
/// Type 20 for Amf0, type 17 for Amf3 (values written inline, never referring across arguments).
Message encode(const Command& c, amf::Encoding encoding, quint32 streamId = 0);
/// Accepts 20 and 17, with plain AMF0 or AVM+-switched values in either.
bool decode(const Message& m, Command& out, QString* error = nullptr);

/// A data message of values (type 18 for Amf0, 15 for Amf3).
Message encodeData(const amf::ValueList& values, amf::Encoding encoding, quint32 streamId = 0,
                   quint32 timestamp = 0);
bool decodeData(const Message& m, amf::ValueList& out, QString* error = nullptr);
/// One top-level value for an Amf3 message body: scalars (null, undefined, booleans, numbers, short
/// strings) stay AMF0, which peers without AMF3 support read too; everything else is 0x11 + AMF3,
/// with fresh reference tables. For Amf0 the plain AMF0 form.
QByteArray encodeValue(const amf::Value& v, amf::Encoding encoding);
/// The AMF0 body of a data message (type 15 loses its leading byte), e.g. for FLV script tags.
QByteArray dataBody(const Message& m);
} // namespace CommandCodec

} // namespace brivo::rtmp
