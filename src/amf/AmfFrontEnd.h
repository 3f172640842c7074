#pragma once

// Private to the library: what the AMF0 and AMF3 readers and writers share.

#include "AmfCursor.h"
#include "AmfValue.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace brivo::amf {
namespace detail {

/// A writer's buffer and the encoder that fills it; the encoder's reference tables span the
/// buffer until take().
template <class Encoder>
struct WriterState {
    WriterState()
        : writer(buffer)
        , encoder(writer) {}

    /// Runs `write(encoder)` to append one value after the buffer's contents.
    template <class Write>
    void append(Write&& write) {
        writer.begin();
        write(encoder);
        writer.finish();
    }
    /// Hands the buffer over and starts afresh (empty buffer, empty reference tables).
    QByteArray take() {
        QByteArray r = std::move(buffer);
        buffer = QByteArray();
        encoder.reset();
        return r;
    }

    QByteArray buffer;
    ByteWriter writer;
    Encoder encoder;
};

/// One value that must fill `data` exactly; bytes left over are an error. On failure `out` is
/// reset and `error` (when given) says where and why.
template <class Reader>
bool decodeWhole(QByteArrayView data, Value& out, DecodeError* error) {
    Reader r(data);
    Value v;
    if (!r.read(v)) {
        if (error)
            *error = r.error();
        out = Value();
        return false;
    }
    if (!r.atEnd()) {
        if (error)
            *error = {r.position(),
                      QStringLiteral("%1 bytes after the value").arg(data.size() - r.position())};
        out = Value();
        return false;
    }
    out = std::move(v);
    return true;
}

} // namespace detail
} // namespace brivo::amf
