/*
 * Copies a packed I420 picture into a new QVideoFrame row by row, since Qt's rows may be padded,
 * and gives it to the sink; a missing sink, bad size or failed mapping shows nothing.
 */
#include "media/VideoFrames.h"

#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>
#include <cstring>

namespace brivo::media {

void showI420(QVideoSink* sink, int width, int height, const uchar* data, qint64 startTimeUs) {
    if (!sink || width <= 0 || height <= 0 || !data)
        return;
    QVideoFrame out(QVideoFrameFormat(QSize(width, height), QVideoFrameFormat::Format_YUV420P));
    if (!out.map(QVideoFrame::WriteOnly))
        return;
    // Odd sizes round up: 321 x 241 has 161 x 121 chroma.
    const int cw = (width + 1) / 2, ch = (height + 1) / 2;
    const uchar* planes[3] = {data, data + qsizetype(width) * height,
                              data + qsizetype(width) * height + qsizetype(cw) * ch};
    const int widths[3] = {width, cw, cw};
    const int rows[3] = {height, ch, ch};
    for (int p = 0; p < 3; ++p)
        for (int r = 0; r < rows[p]; ++r)
            std::memcpy(out.bits(p) + qsizetype(r) * out.bytesPerLine(p),
                        planes[p] + qsizetype(r) * widths[p], size_t(widths[p]));
    out.unmap();
    // A negative time leaves the frame without a start time.
    if (startTimeUs >= 0)
        out.setStartTime(startTimeUs);
    sink->setVideoFrame(out);
}

} // namespace brivo::media
