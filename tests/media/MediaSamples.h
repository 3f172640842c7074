#pragma once

#include "flv/FlvTag.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace brivo::test {

/// Tags of a short FLV that the ffmpeg command line encodes from its test picture (320 x 240,
/// 15 fps) and a 440 Hz sine, with the given codec arguments. Empty with *error when ffmpeg fails.
QList<flv::FlvTag> encodeSample(const QStringList& codecArgs, double seconds, QString* error);

/// Frequency of the left channel of interleaved stereo samples, from its upward zero crossings.
double toneFrequency(const QVector<int16_t>& stereo, int sampleRate);

} // namespace brivo::test
