#pragma once

#include "AmfValue.h"

#include <QByteArrayView>
#include <QScopedPointer>

namespace brivo::amf {

/// Reads successive AMF3 values from one buffer; the string, object and traits reference
/// tables span the whole buffer.
class Amf3Reader {
public:
    /// The data must outlive the reader.
    explicit Amf3Reader(QByteArrayView data, DecodeLimits limits = {});
    /// Keeps a temporary buffer alive for the reader's life.
    explicit Amf3Reader(QByteArray&& data, DecodeLimits limits = {});
    ~Amf3Reader();

    bool atEnd() const;
    qsizetype position() const;
    bool read(Value& out);
    const DecodeError& error() const;

private:
    struct State;
    QScopedPointer<State> d;
};

/// Writes successive AMF3 values into one buffer with the three reference tables.
class Amf3Writer {
public:
    Amf3Writer();
    ~Amf3Writer();

    void write(const Value& v);
    const QByteArray& data() const;
    QByteArray take();

private:
    struct State;
    QScopedPointer<State> d;
};

bool decodeAmf3(QByteArrayView data, Value& out, DecodeError* error = nullptr);
QByteArray encodeAmf3(const Value& v);

} // namespace brivo::amf
