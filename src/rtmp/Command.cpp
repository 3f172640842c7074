// Command and data message grammar:
//   type 20 = name:AMF0 string · txn:AMF0 number · command object · argument*
//   type 17 = U8 0 · then as type 20; our writer keeps name, txn and scalars in AMF0 and writes
//             every complex value as 0x11 + AMF3
//   type 18 = value* (e.g. "onMetaData" · ECMA array)
//   type 15 = U8 0 · then as type 18
// Any value may be AVM+-switched (0x11) in either form; AMF3 reference tables span one message.
#include "Command.h"

#include "AmfBody.h"

#include "amf/Amf0.h"

namespace brivo::rtmp {

using detail::readValues;

namespace CommandCodec {

QByteArray encodeValue(const amf::Value& v, amf::Encoding encoding) {
    using T = amf::Value::Type;
    const bool scalar = v.type() == T::Null || v.type() == T::Undefined || v.type() == T::Boolean ||
                        v.type() == T::Number || (v.type() == T::String && v.toString().size() < 16384);
    amf::Amf0Writer w; // fresh tables: no reference across top-level values
    if (encoding == amf::Encoding::Amf0 || scalar)
        w.write(v);
    else
        w.writeAvmPlus(v);
    return w.take();
}

Message encode(const Command& c, amf::Encoding encoding, quint32 streamId) {
    Message m;
    m.streamId = streamId;
    m.chunkStreamId = streamId == 0 ? ChunkStream::Command : ChunkStream::StreamCommand;
    amf::Amf0Writer w;
    w.write(amf::Value::string(c.name));
    w.write(amf::Value::number(c.transactionId));
    if (encoding == amf::Encoding::Amf0) {
        m.typeId = MessageType::CommandAmf0;
        w.write(c.commandObject);
        for (const amf::Value& a : c.args)
            w.write(a);
        m.payload = w.take();
        return m;
    }
    m.typeId = MessageType::CommandAmf3;
    m.payload = QByteArray(1, 0) + w.take() + encodeValue(c.commandObject, encoding);
    for (const amf::Value& a : c.args)
        m.payload += encodeValue(a, encoding);
    return m;
}

bool decode(const Message& m, Command& out, QString* error) {
    QByteArrayView body;
    if (!detail::amfBody(m, MessageType::CommandAmf0, MessageType::CommandAmf3, body, error,
                         "not a command message", "empty command"))
        return false;
    amf::ValueList values;
    if (!readValues(body, values, error))
        return false;
    if (values.isEmpty() || !values[0].isString()) {
        if (error)
            *error = QStringLiteral("command without a name");
        return false;
    }
    out = Command{};
    out.name = values[0].toString();
    if (values.size() > 1)
        out.transactionId = values[1].toNumber();
    if (values.size() > 2)
        out.commandObject = values[2];
    out.args = values.mid(3);
    return true;
}

Message encodeData(const amf::ValueList& values, amf::Encoding encoding, quint32 streamId,
                   quint32 timestamp) {
    Message m;
    m.streamId = streamId;
    m.timestamp = timestamp;
    m.chunkStreamId = streamId == 0 ? ChunkStream::Command : ChunkStream::StreamCommand;
    if (encoding == amf::Encoding::Amf0) {
        m.typeId = MessageType::DataAmf0;
        amf::Amf0Writer w;
        for (const amf::Value& v : values)
            w.write(v);
        m.payload = w.take();
        return m;
    }
    m.typeId = MessageType::DataAmf3;
    m.payload = QByteArray(1, 0);
    for (const amf::Value& v : values)
        m.payload += encodeValue(v, encoding);
    return m;
}

QByteArray dataBody(const Message& m) {
    if (m.typeId == MessageType::DataAmf3)
        return m.payload.mid(1);
    return m.payload;
}

bool decodeData(const Message& m, amf::ValueList& out, QString* error) {
    if (m.typeId != MessageType::DataAmf0 && m.typeId != MessageType::DataAmf3) {
        if (error)
            *error = QStringLiteral("not a data message");
        return false;
    }
    out.clear();
    QByteArrayView body(m.payload);
    if (m.typeId == MessageType::DataAmf3 && !body.isEmpty())
        body = body.sliced(1);
    return readValues(body, out, error);
}

} // namespace CommandCodec

} // namespace brivo::rtmp
