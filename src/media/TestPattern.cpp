/*
 * Draws a moving colour-bar picture that carries its frame counter and capture time as a grid of
 * black and white cells, and reads them back from a decoded picture. render() fills the bars,
 * stamps the top rows and prints both values as digits below. readStamp() reverses the stamp,
 * using sync cells to find the light levels and a CRC to reject damaged ones. The bit order in
 * stampBits() and readStamp() has to stay the same.
 */
#include "media/TestPattern.h"

#include <array>
#include <cstring>

namespace brivo::media {

namespace {

constexpr uchar kBlack = 16;
constexpr uchar kWhite = 235;
constexpr int kStampRows = 5; // 100 bits in rows of 20 cells
// The mix of white and black gives readStamp() a sample of both levels before it decodes anything.
constexpr std::array<bool, 4> kSync = {true, false, true, true};

struct Yuv {
    uchar y, u, v;
};

// Studio-range BT.601 of the classic bars: white, yellow, cyan, green, magenta, red, blue, black.
constexpr std::array<Yuv, 8> kBars = {{
    {235, 128, 128},
    {210, 16, 146},
    {170, 166, 16},
    {145, 54, 34},
    {106, 202, 222},
    {81, 90, 240},
    {41, 240, 110},
    {16, 128, 128},
}};

// 3 x 5 digits, one row per 3 bits, most significant bit on the left.
constexpr std::array<std::array<uchar, 5>, 10> kDigits = {{
    {7, 5, 5, 5, 7},
    {2, 6, 2, 2, 7},
    {7, 1, 7, 4, 7},
    {7, 1, 7, 1, 7},
    {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7},
    {7, 4, 7, 5, 7},
    {7, 1, 1, 1, 1},
    {7, 5, 7, 5, 7},
    {7, 5, 7, 1, 7},
}};

// Starts from 0xFFFF and takes the high bit first. Writer and reader share it, so a change makes
// stamps in existing recordings unreadable.
quint16 crc16(const uchar* p, int n) {
    quint16 crc = 0xFFFF;
    for (int i = 0; i < n; ++i) {
        crc ^= quint16(p[i]) << 8;
        for (int b = 0; b < 8; ++b)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}

// Big-endian: four bytes of counter, then the low 48 bits of the time. A counter of 0x01020304
// becomes 1, 2, 3, 4.
std::array<uchar, 10> payloadBytes(TestPattern::Stamp s) {
    std::array<uchar, 10> b{};
    for (int i = 0; i < 4; ++i)
        b[i] = uchar(s.counter >> (24 - 8 * i));
    const quint64 ms = quint64(s.captureMs) & 0xFFFFFFFFFFFFull;
    for (int i = 0; i < 6; ++i)
        b[4 + i] = uchar(ms >> (40 - 8 * i));
    return b;
}

// 4 sync bits, 80 payload bits and 16 CRC bits fill the 100 cells.
std::array<bool, TestPattern::kStampBits> stampBits(TestPattern::Stamp s) {
    std::array<bool, TestPattern::kStampBits> bits{};
    int n = 0;
    for (bool b : kSync)
        bits[n++] = b;
    const auto bytes = payloadBytes(s);
    const quint16 crc = crc16(bytes.data(), int(bytes.size()));
    for (uchar byte : bytes)
        for (int i = 7; i >= 0; --i)
            bits[n++] = (byte >> i) & 1;
    for (int i = 15; i >= 0; --i)
        bits[n++] = (crc >> i) & 1;
    return bits;
}

// Multiplying before dividing spreads the remainder, so cells meet without gaps. For 20 cells over
// 330 px the edges are 0, 16, 33, 49, giving widths of 16 and 17.
int cellEdge(int index, int cells, int extent) {
    return int(qint64(index) * extent / cells);
}

// x1 and y1 are exclusive, and an inverted width fills nothing. There is no clipping here, so
// callers must keep the rectangle inside the plane.
void fillRect(uchar* plane, int stride, int x0, int y0, int x1, int y1, uchar value) {
    for (int y = y0; y < y1; ++y)
        std::memset(plane + qsizetype(y) * stride + x0, value, size_t(qMax(0, x1 - x0)));
}

// Digits in white on a black box, `scale` px per font pixel.
void drawNumber(CaptureFrame& f, int x, int y, int scale, qint64 value) {
    // The value must not be negative, as a minus sign has no entry in kDigits.
    const QByteArray text = QByteArray::number(value);
    const int advance = 4 * scale;
    // Three font pixels and a gap for each digit, plus a left margin: 125 at scale 3 needs 3 * 12
    // + 3 = 39 px.
    const int boxW = int(text.size()) * advance + scale;
    const int boxH = 7 * scale;
    const int x1 = qMin(f.width, x + boxW), y1 = qMin(f.height, y + boxH);
    fillRect(f.y(), f.width, x, y, x1, y1, kBlack);
    // Neutral chroma keeps the bar colours out of the box; rounding the far edge up covers a last
    // odd pixel.
    fillRect(f.u(), f.chromaWidth(), x / 2, y / 2, (x1 + 1) / 2, (y1 + 1) / 2, 128);
    fillRect(f.v(), f.chromaWidth(), x / 2, y / 2, (x1 + 1) / 2, (y1 + 1) / 2, 128);
    for (int c = 0; c < text.size(); ++c) {
        const auto& glyph = kDigits[size_t(text[c] - '0')];
        const int gx = x + scale + c * advance;
        // Bit 4 is the left column, so a row value of 5 lights the first and third pixel.
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col)
                if (glyph[size_t(row)] & (4 >> col)) {
                    const int px = gx + col * scale, py = y + scale + row * scale;
                    fillRect(f.y(), f.width, qMin(px, f.width), qMin(py, f.height), qMin(px + scale, f.width),
                             qMin(py + scale, f.height), kWhite);
                }
    }
}

} // namespace

// Writes luma only; render() makes the chroma under the stamp neutral.
void TestPattern::drawStamp(uchar* y, int width, int height, int stride, Stamp stamp) {
    const auto bits = stampBits(stamp);
    for (int i = 0; i < kStampBits; ++i) {
        const int cx = i % kCellsAcross, cy = i / kCellsAcross;
        fillRect(y, stride, cellEdge(cx, kCellsAcross, width), cellEdge(cy, kCellsDown, height),
                 cellEdge(cx + 1, kCellsAcross, width), cellEdge(cy + 1, kCellsDown, height),
                 bits[size_t(i)] ? kWhite : kBlack);
    }
}

std::optional<TestPattern::Stamp> TestPattern::readStamp(const uchar* y, int width, int height, int stride) {
    // Four pixels a cell is the least that leaves a middle half to measure once a quarter is cut
    // from each side.
    if (!y || width < kCellsAcross * 4 || height < kCellsDown * 4 || stride < width)
        return std::nullopt;
    // Mean luma of each cell's middle half, away from edges where the codec smears.
    std::array<int, kStampBits> mean{};
    for (int i = 0; i < kStampBits; ++i) {
        const int cx = i % kCellsAcross, cy = i / kCellsAcross;
        const int x0 = cellEdge(cx, kCellsAcross, width), x1 = cellEdge(cx + 1, kCellsAcross, width);
        const int y0 = cellEdge(cy, kCellsDown, height), y1 = cellEdge(cy + 1, kCellsDown, height);
        const int qx = (x1 - x0) / 4, qy = (y1 - y0) / 4;
        qint64 sum = 0, n = 0;
        for (int yy = y0 + qy; yy < y1 - qy; ++yy)
            for (int xx = x0 + qx; xx < x1 - qx; ++xx, ++n)
                sum += y[qsizetype(yy) * stride + xx];
        mean[size_t(i)] = n ? int(sum / n) : 0;
    }
    // Cells 0, 2 and 3 are the white sync bits and cell 1 the black one, so the levels come from
    // the picture itself and a change in brightness or contrast is tolerated.
    const int white = (mean[0] + mean[2] + mean[3]) / 3;
    const int black = mean[1];
    // A drawn stamp has a contrast of 219, so under 64 the picture is too flat or holds no stamp.
    if (white - black < 64)
        return std::nullopt;
    // Untouched levels of 235 and 16 put the threshold at 125.
    const int threshold = (white + black) / 2;
    std::array<bool, kStampBits> bits{};
    for (int i = 0; i < kStampBits; ++i)
        bits[size_t(i)] = mean[size_t(i)] > threshold;
    for (size_t i = 0; i < kSync.size(); ++i)
        if (bits[i] != kSync[i])
            return std::nullopt;
    // Bits are taken up right after the sync cells, high bit first, as stampBits() laid them out.
    std::array<uchar, 10> bytes{};
    int n = int(kSync.size());
    for (auto& byte : bytes)
        for (int b = 0; b < 8; ++b)
            byte = uchar((byte << 1) | bits[size_t(n++)]);
    quint16 crc = 0;
    for (int b = 0; b < 16; ++b)
        crc = quint16((crc << 1) | bits[size_t(n++)]);
    // One misread cell in the payload or the CRC makes this fail, so no wrong counter or time is
    // returned.
    if (crc != crc16(bytes.data(), int(bytes.size())))
        return std::nullopt;
    Stamp s;
    for (int i = 0; i < 4; ++i)
        s.counter = (s.counter << 8) | bytes[size_t(i)];
    quint64 ms = 0;
    for (int i = 4; i < 10; ++i)
        ms = (ms << 8) | bytes[size_t(i)];
    s.captureMs = qint64(ms);
    return s;
}

void TestPattern::render(CaptureFrame& f, int width, int height, Stamp stamp) {
    f.allocate(width, height);
    f.captureMs = stamp.captureMs;
    const int stampBottom = cellEdge(kStampRows, kCellsDown, height);
    // Bars slide left by 4 px a frame so motion shows at a glance.
    const int shift = int((qint64(stamp.counter) * 4) % width);
    auto barAt = [&](int x) {
        // With shift 80 and width 320, x = 0 lands on bar 80 * 8 / 320 = 2, which is cyan.
        return kBars[size_t(((x + shift) % width) * 8 / width)];
    };
    // Luma above this row is left to drawStamp(), whose cells cover it.
    for (int yy = stampBottom; yy < height; ++yy) {
        uchar* row = f.y() + qsizetype(yy) * width;
        for (int x = 0; x < width; ++x)
            row[x] = barAt(x).y;
    }
    for (int cy = 0; cy < f.chromaHeight(); ++cy) {
        uchar* u = f.u() + qsizetype(cy) * f.chromaWidth();
        uchar* v = f.v() + qsizetype(cy) * f.chromaWidth();
        const bool inStamp = cy * 2 < stampBottom;
        for (int cx = 0; cx < f.chromaWidth(); ++cx) {
            // The y of 0 is not used, as this loop writes only chroma. Each chroma sample takes
            // the bar at its left luma pixel.
            const Yuv c = inStamp ? Yuv{0, 128, 128} : barAt(qMin(cx * 2, width - 1));
            u[cx] = c.u;
            v[cx] = c.v;
        }
    }
    drawStamp(f.y(), width, height, width, stamp);
    const int scale = qMax(1, width / 100);
    // Starts below the stamp so the digits cannot damage its cells. At width 320 the scale is 3:
    // boxes are 21 px high and set 24 px apart, which leaves a 3 px gap.
    const int textTop = stampBottom + 2 * scale;
    drawNumber(f, 2 * scale, textTop, scale, stamp.counter);
    drawNumber(f, 2 * scale, textTop + 8 * scale, scale, stamp.captureMs);
}

CaptureFrame TestPattern::frame(Stamp stamp, int width, int height) {
    CaptureFrame f;
    render(f, width, height, stamp);
    return f;
}

} // namespace brivo::media
