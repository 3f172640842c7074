#pragma once

#include "flv/FlvTag.h"

#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class QIODevice;

namespace brivo::flv {

/// onMetaData properties in order: numbers (any numeric QVariant), booleans and strings.
using MetaData = QList<QPair<QString, QVariant>>;

/// Writes an FLV stream to a device: the header once, then tags, each followed by its
/// previous-tag-size. The device is not owned and must be open for writing.
class FlvWriter {
public:
    explicit FlvWriter(QIODevice* device);

    /// Writes the file header with its audio/video flags and the first previous-tag-size (0).
    bool writeHeader(bool hasAudio, bool hasVideo);
    /// Writes one tag; the body must fit the 24-bit size field.
    bool writeTag(TagType type, quint32 timestamp, QByteArrayView data);
    bool writeTag(const FlvTag& tag) { return writeTag(tag.type, tag.timestamp, tag.data); }
    /// Writes an onMetaData script tag at timestamp 0.
    bool writeMetaData(const MetaData& properties);

    /// The AMF0 body of an onMetaData script tag ("onMetaData" then an ECMA array).
    static QByteArray encodeMetaData(const MetaData& properties);

    bool headerWritten() const { return m_headerWritten; }
    qint64 tagsWritten() const { return m_tags; }
    qint64 bytesWritten() const { return m_bytes; }
    QString errorString() const { return m_error; }

private:
    bool put(const QByteArray& bytes);
    bool fail(const QString& reason);

    QIODevice* m_device;
    bool m_headerWritten = false;
    qint64 m_tags = 0;
    qint64 m_bytes = 0;
    QString m_error;
};

} // namespace brivo::flv
