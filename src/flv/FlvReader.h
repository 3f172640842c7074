#pragma once

#include "flv/FlvTag.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

class QIODevice;

namespace brivo::flv {

/// Limits and checks of FlvReader.
struct FlvReaderOptions {
    quint32 maxTagDataSize = kFlvMaxTagDataSize; ///< larger declared bodies are an error
    quint32 maxDataOffset = 64 * 1024;           ///< bound on the header's data offset
    bool checkPreviousTagSizes = true;           ///< a wrong back-pointer is an error
};

/// Incremental FLV reader. Feed bytes with append() as they arrive and call next() until it
/// stops returning Tag. Every declared size is checked against the limits when its header is
/// read, before any of the body is waited for.
///
/// Grammar: header(9: "FLV" version flags U32 dataOffset) [skip dataOffset-9]
///          U32 previousTagSize0 (= 0)
///          { tag header(11: type U24 size U24 time U8 timeExt U24 streamId) body U32 previousTagSize }
class FlvReader {
public:
    using Options = FlvReaderOptions;
    enum class Result {
        NeedMore, ///< all buffered input used; append more or finish()
        Tag,      ///< one tag was returned
        Error,    ///< the input is bad; see errorString()
    };

    FlvReader();
    explicit FlvReader(Options options);

    /// Adds input. Ignored once the reader has failed.
    void append(QByteArrayView bytes);
    /// Parses the next tag out of the buffered input.
    Result next(FlvTag& tag);
    /// At the end of the input: true when it ended on a tag boundary (a missing final
    /// previous-tag-size is accepted), false with an error when it was cut inside a header or tag.
    bool finish();

    bool headerRead() const { return m_state > State::Header; }
    const FlvHeader& header() const { return m_header; }
    bool hasError() const { return m_state == State::Failed; }
    QString errorString() const { return m_error; }
    /// Bytes of input consumed so far.
    qint64 position() const { return m_consumed; }

    struct File {
        FlvHeader header;
        QList<FlvTag> tags;
    };
    /// Reads a whole FLV from a device or buffer; false with *error set on bad input.
    static bool readAll(QIODevice* device, File& file, QString* error = nullptr, Options options = {});
    static bool readAll(QByteArrayView data, File& file, QString* error = nullptr, Options options = {});

private:
    enum class State { Header, SkipHeader, FirstPreviousSize, TagHeader, TagBody, PreviousSize, Failed };

    qsizetype available() const { return m_buffer.size() - m_pos; }
    const uchar* cursor() const { return reinterpret_cast<const uchar*>(m_buffer.constData()) + m_pos; }
    void consume(qsizetype n);
    Result fail(qint64 offset, const QString& reason);

    Options m_options;
    State m_state = State::Header;
    FlvHeader m_header;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    qint64 m_consumed = 0;
    quint32 m_skip = 0;
    FlvTag m_pending;
    quint32 m_pendingSize = 0;
    quint32 m_expectedPreviousSize = 0;
    QString m_error;
};

} // namespace brivo::flv
