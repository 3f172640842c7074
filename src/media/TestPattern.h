#pragma once

#include "media/CaptureFrame.h"

#include <optional>

namespace brivo::media {

/// The synthetic camera's picture: moving colour bars with the frame counter and the capture time.
///
/// Both numbers are drawn twice: as digits a person can read, and as a machine-readable stamp of
/// black and white cells in the top third (a grid of 20 x 15 cells over the picture, so 16 x 16 px
/// at 320 x 240, aligned with the codecs' macroblocks). The stamp is 100 cells, left to right and top
/// to bottom: a sync run 1011, the counter (32 bits), the capture time in ms (48 bits) and a
/// CRC-16 of both (16 bits), most significant bit first. The cells survive H.263 and H.264 at their
/// default qualities and any scaling that keeps the aspect.
class TestPattern {
public:
    static constexpr int kDefaultWidth = 320;
    static constexpr int kDefaultHeight = 240;

    struct Stamp {
        quint32 counter = 0;
        qint64 captureMs = 0; ///< only the low 48 bits travel
        bool operator==(const Stamp&) const = default;
    };

    /// Draws frame `counter`, taken at `captureMs`, into `frame` (allocated to width x height).
    static void render(CaptureFrame& frame, int width, int height, Stamp stamp);
    static CaptureFrame frame(Stamp stamp, int width = kDefaultWidth, int height = kDefaultHeight);

    /// Writes only the stamp cells into a luma plane.
    static void drawStamp(uchar* y, int width, int height, int stride, Stamp stamp);
    /// Reads the stamp back from a decoded luma plane; nothing when the sync or the check fails.
    static std::optional<Stamp> readStamp(const uchar* y, int width, int height, int stride);

    static constexpr int kCellsAcross = 20;
    static constexpr int kCellsDown = 15;
    static constexpr int kStampBits = 100;
};

} // namespace brivo::media
