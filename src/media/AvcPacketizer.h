#pragma once

#include <QByteArray>
#include <QList>

namespace brivo::media {

/// Turns an H.264 encoder's Annex B output (start codes) into the FLV form: NAL units behind 4-byte
/// lengths, and the parameter sets as an AVC decoder configuration record.
class AvcPacketizer {
public:
    /// NAL units of an Annex B byte stream, start codes removed.
    static QList<QByteArray> nalUnits(const QByteArray& annexB);
    /// The configuration record from the first SPS and PPS; empty when either is missing.
    static QByteArray configurationRecord(const QByteArray& annexB);
    /// Every NAL unit except parameter sets and access unit delimiters, each behind its 4-byte length.
    static QByteArray lengthPrefixed(const QByteArray& annexB);
};

} // namespace brivo::media
