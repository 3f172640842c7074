#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QtGlobal>

namespace brivo::media {

/// One captured picture in planar YUV 4:2:0 (I420), tightly packed: Y, then U, then V.
struct CaptureFrame {
    int width = 0;
    int height = 0;
    qint64 captureMs = 0; ///< wall clock (ms since the epoch) when the picture was taken
    QByteArray data;

    static qsizetype sizeFor(int w, int h) {
        return qsizetype(w) * h + 2 * qsizetype((w + 1) / 2) * ((h + 1) / 2);
    }
    void allocate(int w, int h) {
        width = w;
        height = h;
        data.resize(sizeFor(w, h));
    }
    bool isValid() const { return width > 0 && height > 0 && data.size() == sizeFor(width, height); }

    int chromaWidth() const { return (width + 1) / 2; }
    int chromaHeight() const { return (height + 1) / 2; }
    uchar* y() { return reinterpret_cast<uchar*>(data.data()); }
    uchar* u() { return y() + qsizetype(width) * height; }
    uchar* v() { return u() + qsizetype(chromaWidth()) * chromaHeight(); }
    const uchar* y() const { return reinterpret_cast<const uchar*>(data.constData()); }
    const uchar* u() const { return y() + qsizetype(width) * height; }
    const uchar* v() const { return u() + qsizetype(chromaWidth()) * chromaHeight(); }
};

} // namespace brivo::media

Q_DECLARE_METATYPE(brivo::media::CaptureFrame)
