#pragma once

#include "AmfValue.h"

#include <QByteArrayView>
#include <QScopedPointer>

namespace brivo::amf {

/// Reads successive AMF0 values from one buffer (one message body); the complex-value reference
/// table spans the whole buffer. Marker 0x11 switches one value to AMF3, whose tables also span
/// the buffer.
class Amf0Reader {
public:
    /// The data must outlive the reader.
    explicit Amf0Reader(QByteArrayView data, DecodeLimits limits = {});
    /// Keeps a temporary buffer alive for the reader's life.
    explicit Amf0Reader(QByteArray&& data, DecodeLimits limits = {});
    ~Amf0Reader();

    bool atEnd() const;
    qsizetype position() const;
    /// Reads one value; on failure returns false, sets error() and the reader stays failed.
    bool read(Value& out);
    const DecodeError& error() const;

private:
    struct State;
    QScopedPointer<State> d;
};

/// Writes successive AMF0 values into one buffer, emitting references for complex values
/// written twice within it. Integers are written as numbers; an Amf3-only value (vector,
/// dictionary, ByteArray, XML) is written through the AVM+ switch.
class Amf0Writer {
public:
    Amf0Writer();
    ~Amf0Writer();

    void write(const Value& v);
    /// Writes v as 0x11 followed by its AMF3 form. The AMF3 tables count across the buffer as
    /// the reader's do, but a switched value never refers into an earlier one.
    void writeAvmPlus(const Value& v);
    const QByteArray& data() const;
    QByteArray take();

private:
    struct State;
    QScopedPointer<State> d;
};

/// Convenience: one value from a whole buffer, or the error.
bool decodeAmf0(QByteArrayView data, Value& out, DecodeError* error = nullptr);
QByteArray encodeAmf0(const Value& v);

} // namespace brivo::amf
