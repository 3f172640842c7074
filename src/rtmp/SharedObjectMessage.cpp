// Shared-object message grammar:
//   type 19 = name:U16-string · version:U32 · flags:U32 (2 = persistent) · reserved:U32 · event*
//   type 16 = U8 0 · then as type 19, complex values written as 0x11 + AMF3
//   event   = type:U8 · length:U32 · data[length]
//   data    = key:U16-string value            (3 RequestChange, 4 Change; Change may repeat pairs)
//           | key:U16-string                  (5 Success, 9 Remove, 10 RequestRemove)
//           | method:AMF0 string · value*     (6 SendMessage)
//           | code:U16-string · level:U16-string (7 Status)
//           | empty                           (1 Use, 2 Release, 8 Clear, 11 UseSuccess)
//   U16-string = U16 byte length · UTF-8, no type marker
#include "SharedObjectMessage.h"

#include "AmfBody.h"
#include "Command.h"

#include "amf/Amf0.h"

#include <QtEndian>

namespace brivo::rtmp {

namespace {

void putU32(QByteArray& out, quint32 v) {
    char b[4];
    qToBigEndian(v, b);
    out.append(b, 4);
}

// The length field has 16 bits, so longer text is cut at 65535 bytes, counted in UTF-8 and not in
// characters. "é" becomes 00 02 C3 A9.
void putString(QByteArray& out, const QString& s) {
    QByteArray u = s.toUtf8();
    if (u.size() > 0xFFFF)
        u.truncate(0xFFFF);
    char b[2];
    qToBigEndian(quint16(u.size()), b);
    out.append(b, 2);
    out.append(u);
}

// Reads forward through a view that it doesn't own, so the bytes must outlive it. A short read
// returns zero or an empty string and clears ok, which is never set again; callers can therefore
// do several reads and check once at the end.
struct Cursor {
    QByteArrayView data;
    qsizetype pos = 0;
    bool ok = true;
    qsizetype left() const { return data.size() - pos; }
    quint32 u32() {
        if (left() < 4) {
            ok = false;
            return 0;
        }
        const quint32 v = qFromBigEndian<quint32>(data.data() + pos);
        pos += 4;
        return v;
    }
    // The bytes 00 03 66 6F 6F give "foo" and move pos by 5. A zero length is valid and gives an
    // empty string with ok still true, so only ok tells it from a failure.
    QString string() {
        if (left() < 2) {
            ok = false;
            return {};
        }
        const quint16 n = qFromBigEndian<quint16>(data.data() + pos);
        pos += 2;
        if (left() < n) {
            ok = false;
            return {};
        }
        const QString s = QString::fromUtf8(data.data() + pos, n);
        pos += n;
        return s;
    }
};

// Decodes the data of one event and appends the result to out. On failure, entries appended before
// the error stay there, so the caller must discard the list.
bool decodeEvent(quint8 type, QByteArrayView data, QList<SharedObjectEvent>& out, QString* error) {
    SharedObjectEvent e;
    e.type = type;
    Cursor c{data};
    switch (type) {
    case SoEvent::RequestChange:
    case SoEvent::Change:
        // Each pair becomes an event of its own: one Change carrying x and y is delivered as two
        // Changes. A key takes at least two bytes, so each round moves forward, and empty data
        // adds no event.
        while (c.left() > 0) {
            SharedObjectEvent pair;
            pair.type = type;
            pair.key = c.string();
            if (!c.ok)
                break;
            // The AMF0 reader serves both message types, as the grammar puts AMF3 values behind an
            // AMF0 marker. It starts at the value, and its position afterwards tells where the
            // next key begins.
            amf::Amf0Reader r(data.sliced(c.pos));
            if (!r.read(pair.value)) {
                if (error)
                    *error = r.error().reason;
                return false;
            }
            c.pos += r.position();
            out.append(pair);
        }
        break;
    case SoEvent::Success:
    case SoEvent::Remove:
    case SoEvent::RequestRemove:
        e.key = c.string();
        out.append(e);
        break;
    case SoEvent::SendMessage: {
        amf::ValueList values;
        if (!detail::readValues(data, values, error))
            return false;
        // The method name is the first value and must be a string; what follows it becomes the
        // arguments.
        if (values.isEmpty() || !values[0].isString()) {
            if (error)
                *error = QStringLiteral("send message without a method name");
            return false;
        }
        e.method = values[0].toString();
        e.args = values.mid(1);
        out.append(e);
        break;
    }
    case SoEvent::Status:
        // Two separate statements keep the wire order, code first and level second.
        e.key = c.string();
        e.value = amf::Value::string(c.string());
        out.append(e);
        break;
    default:
        out.append(e); // empty events, and unknown ones the caller ignores
        break;
    }
    // One check covers the string reads of all the cases above, including a key cut short in the
    // pair loop.
    if (!c.ok) {
        if (error)
            *error = QStringLiteral("short shared-object event %1").arg(type);
        return false;
    }
    return true;
}

} // namespace

namespace SharedObjectCodec {

// Writes the header and then each event with its own length. A Use for the transient object "chat"
// in AMF0 takes 23 bytes: 6 for the name, 12 for version, flags and reserved, 5 for the event
// header. AMF3 adds one leading byte.
Message encode(const SharedObjectMessage& so, amf::Encoding enc) {
    Message m;
    m.chunkStreamId = ChunkStream::Command;
    m.typeId = enc == amf::Encoding::Amf3 ? MessageType::SharedObjectAmf3 : MessageType::SharedObjectAmf0;
    QByteArray& out = m.payload;
    if (enc == amf::Encoding::Amf3)
        out.append(char(0));
    putString(out, so.name);
    putU32(out, so.version);
    putU32(out, so.persistent ? 2 : 0);
    putU32(out, 0);
    for (const SharedObjectEvent& e : so.events) {
        // Built apart from the payload because its length has to be written in front of it.
        QByteArray data;
        switch (e.type) {
        case SoEvent::RequestChange:
        case SoEvent::Change:
            putString(data, e.key);
            data += CommandCodec::encodeValue(e.value, enc);
            break;
        case SoEvent::Success:
        case SoEvent::Remove:
        case SoEvent::RequestRemove:
            putString(data, e.key);
            break;
        case SoEvent::SendMessage:
            // The method name is AMF0 in both encodings; only the arguments follow enc.
            data += amf::encodeAmf0(amf::Value::string(e.method));
            for (const amf::Value& a : e.args)
                data += CommandCodec::encodeValue(a, enc);
            break;
        case SoEvent::Status:
            putString(data, e.key);
            putString(data, e.value.toString());
            break;
        // Events without data, such as Use or Clear, are written with a length of 0.
        default:
            break;
        }
        out.append(char(e.type));
        putU32(out, quint32(data.size()));
        out += data;
    }
    return m;
}

// Unpacks a message into out, which is reset once the message type has been accepted. After a
// false return it may hold the header and some of the events, so use it only on success.
bool decode(const Message& m, SharedObjectMessage& out, QString* error) {
    QByteArrayView body;
    if (!detail::amfBody(m, MessageType::SharedObjectAmf0, MessageType::SharedObjectAmf3, body, error,
                         "not a shared-object message", "empty shared-object message"))
        return false;
    out = SharedObjectMessage{};
    Cursor c{body};
    out.name = c.string();
    out.version = c.u32();
    out.persistent = (c.u32() & 2) != 0;
    // The reserved field is read just to step over it.
    c.u32();
    if (!c.ok) {
        if (error)
            *error = QStringLiteral("short shared-object header");
        return false;
    }
    while (c.left() > 0) {
        // Five bytes are the type and the length, so the two reads below can't run short.
        if (c.left() < 5) {
            if (error)
                *error = QStringLiteral("short shared-object event header");
            return false;
        }
        const quint8 type = quint8(body[c.pos]);
        c.pos += 1;
        const quint32 len = c.u32();
        // Compared unsigned, so a huge length can't turn negative and slip through. This also
        // keeps the slice below within the body: a length of 10 with 6 bytes left is refused.
        if (len > quint32(c.left())) {
            if (error)
                *error = QStringLiteral("shared-object event longer than its message");
            return false;
        }
        // The event sees only its own bytes and can't read into the next one.
        if (!decodeEvent(type, body.sliced(c.pos, len), out.events, error))
            return false;
        // Moves by the declared length, not by what was decoded, so unknown events and surplus
        // bytes are skipped.
        c.pos += len;
    }
    return true;
}

} // namespace SharedObjectCodec

} // namespace brivo::rtmp
