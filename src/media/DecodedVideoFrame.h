#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

namespace brivo::media {

/// One decoded picture in planar YUV 4:2:0 (I420), tightly packed: Y, then U, then V.
struct DecodedVideoFrame {
    int width = 0;
    int height = 0;
    quint32 timestamp = 0; ///< presentation time of the stream, milliseconds
    bool keyFrame = false;
    QString codec; ///< decoder name ("flv1", "h264", ...)
    QByteArray data;

    int chromaWidth() const { return (width + 1) / 2; }
    int chromaHeight() const { return (height + 1) / 2; }
    const uchar* y() const { return reinterpret_cast<const uchar*>(data.constData()); }
    const uchar* u() const { return y() + qsizetype(width) * height; }
    const uchar* v() const { return u() + qsizetype(chromaWidth()) * chromaHeight(); }
    bool isValid() const {
        return width > 0 && height > 0 &&
               data.size() == qsizetype(width) * height + 2 * qsizetype(chromaWidth()) * chromaHeight();
    }
};

} // namespace brivo::media

Q_DECLARE_METATYPE(brivo::media::DecodedVideoFrame)
