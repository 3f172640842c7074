/*
 * Puts a small public face on the AMF3 codec core. A reader's calls pass through one cursor and
 * one decoder, so reference tables carry over from value to value and a failure stays in the
 * cursor for error() to report. A writer encodes into a buffer that data() shows and take() hands
 * over.
 */
#include "Amf3.h"

#include "Amf3Codec.h"
#include "AmfFrontEnd.h"

namespace brivo::amf {

struct Amf3Reader::State {
    State(QByteArray owned, QByteArrayView data, DecodeLimits limits)
        : buffer(std::move(owned))
        , cursor(buffer.isNull() ? data.data() : buffer.constData(),
                 buffer.isNull() ? data.size() : buffer.size())
        , decoder(cursor, limits.maxDepth) {}
    // Declaration order matters: the cursor is built from this buffer and the decoder from the
    // cursor.
    QByteArray buffer; ///< only when the reader was given a temporary
    detail::Cursor cursor;
    detail::Amf3Decoder decoder;
};

Amf3Reader::Amf3Reader(QByteArrayView data, DecodeLimits limits)
    : d(new State({}, data, limits)) {}

// State picks its source by buffer.isNull(), so a null temporary becomes an empty buffer that
// isn't null.
Amf3Reader::Amf3Reader(QByteArray&& data, DecodeLimits limits)
    : d(new State(data.isNull() ? QByteArray("", 0) : std::move(data), {}, limits)) {}

Amf3Reader::~Amf3Reader() = default;

bool Amf3Reader::atEnd() const {
    return d->cursor.atEnd();
}

qsizetype Amf3Reader::position() const {
    return d->cursor.offset();
}

bool Amf3Reader::read(Value& out) {
    if (d->cursor.failed())
        return false;
    Value v;
    if (!d->decoder.readValue(v)) {
        // Only the read that fails clears out; later calls return above and leave it alone.
        out = Value();
        return false;
    }
    out = std::move(v);
    return true;
}

const DecodeError& Amf3Reader::error() const {
    return d->cursor.error();
}

struct Amf3Writer::State : detail::WriterState<detail::Amf3Encoder> {};

Amf3Writer::Amf3Writer()
    : d(new State) {}

Amf3Writer::~Amf3Writer() = default;

void Amf3Writer::write(const Value& v) {
    d->append([&](detail::Amf3Encoder& e) { e.writeValue(v); });
}

const QByteArray& Amf3Writer::data() const {
    return d->buffer;
}

QByteArray Amf3Writer::take() {
    return d->take();
}

bool decodeAmf3(QByteArrayView data, Value& out, DecodeError* error) {
    return detail::decodeWhole<Amf3Reader>(data, out, error);
}

QByteArray encodeAmf3(const Value& v) {
    Amf3Writer w;
    w.write(v);
    return w.take();
}

} // namespace brivo::amf
