/*
 * Splits an Annex B stream at its start codes and repacks the units in the two forms FLV carries.
 * Both packers run nalUnits() over their input and divide the result by type:
 * configurationRecord() picks the parameter sets, lengthPrefixed() leaves them out. No state is
 * kept between calls, so each input must hold whole NAL units.
 */
#include "media/AvcPacketizer.h"

namespace brivo::media {

namespace {
constexpr int kSps = 7, kPps = 8, kDelimiter = 9;

// The type is the low five bits of the first byte: 0x67 gives 7, an SPS. An empty unit gives -1,
// which matches no type.
int nalType(const QByteArray& nal) {
    return nal.isEmpty() ? -1 : nal[0] & 0x1F;
}

void appendBig(QByteArray& out, quint32 v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((v >> (8 * i)) & 0xFF));
}
} // namespace

QList<QByteArray> AvcPacketizer::nalUnits(const QByteArray& s) {
    QList<QByteArray> out;
    const qsizetype n = s.size();
    qsizetype start = -1;
    qsizetype i = 0;
    while (i + 2 < n) {
        if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1) {
            if (start >= 0) {
                qsizetype end = i;
                while (end > start && s[end - 1] == 0) // the leading zero of a 4-byte start code
                    --end;
                out.append(s.mid(start, end - start));
            }
            i += 3;
            start = i;
        } else {
            ++i;
        }
    }
    if (start >= 0) {
        qsizetype end = n;
        while (end > start && s[end - 1] == 0) // trailing zero bytes of the stream
            --end;
        if (end > start)
            out.append(s.mid(start, end - start));
    }
    return out;
}

QByteArray AvcPacketizer::configurationRecord(const QByteArray& annexB) {
    QByteArray sps, pps;
    for (const QByteArray& nal : nalUnits(annexB)) {
        if (nalType(nal) == kSps && sps.isEmpty())
            sps = nal;
        else if (nalType(nal) == kPps && pps.isEmpty())
            pps = nal;
    }
    // The record copies SPS bytes 1 to 3, so an SPS under 4 bytes counts as missing.
    if (sps.size() < 4 || pps.isEmpty())
        return {};
    QByteArray out;
    out.append(char(1));       // version
    out.append(sps.mid(1, 3)); // profile, compatibility, level
    // Six reserved one bits, then the length size minus one: 3 stands for the 4 bytes
    // lengthPrefixed() writes.
    out.append(char(0xFF));    // 4-byte lengths
    out.append(char(0xE1));    // one SPS
    appendBig(out, quint32(sps.size()), 2);
    out.append(sps);
    out.append(char(1)); // one PPS
    appendBig(out, quint32(pps.size()), 2);
    out.append(pps);
    return out;
}

QByteArray AvcPacketizer::lengthPrefixed(const QByteArray& annexB) {
    QByteArray out;
    out.reserve(annexB.size() + 16);
    for (const QByteArray& nal : nalUnits(annexB)) {
        const int t = nalType(nal);
        if (t == kSps || t == kPps || t == kDelimiter)
            continue;
        appendBig(out, quint32(nal.size()), 4);
        out.append(nal);
    }
    return out;
}

} // namespace brivo::media
