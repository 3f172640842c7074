/*
 * Encodes a synthetic clip by running ffmpeg into a temporary FLV and reading the tags back, and
 * measures the pitch of decoded sound, so a test can compare it with the tone that went in.
 */
#include "MediaSamples.h"

#include "ProgramRun.h"
#include "flv/FlvReader.h"

#include <QTemporaryDir>
#include <cstdlib>

namespace brivo::test {

QList<flv::FlvTag> encodeSample(const QStringList& codecArgs, double seconds, QString* error) {
    // Deleted with its contents on return, so the tags must be read before then.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sample.flv"));
    const QString duration = QString::number(seconds);
    QStringList args{
        "-hide_banner", "-loglevel", "error", "-nostdin",
        "-f",           "lavfi",     "-i",    "testsrc=size=320x240:rate=15:duration=" + duration,
        "-f",           "lavfi",     "-i",    "sine=frequency=440:sample_rate=44100:duration=" + duration};
    args << codecArgs << "-f"
         << "flv"
         << "-y" << path;
    const ProgramRun ffmpeg = runProgram(QStringLiteral("ffmpeg"), args);
    if (!ffmpeg.ok) {
        *error = QStringLiteral("ffmpeg failed: ") + QString::fromLocal8Bit(ffmpeg.err);
        return {};
    }
    QFile file(path);
    flv::FlvReader::File flvFile;
    if (!file.open(QIODevice::ReadOnly) || !flv::FlvReader::readAll(&file, flvFile, error))
        return {};
    return flvFile.tags;
}

double toneFrequency(const QVector<int16_t>& stereo, int sampleRate) {
    // Crossings with hysteresis, so codec noise around zero does not count.
    int16_t peak = 0;
    for (qsizetype i = 0; i < stereo.size(); i += 2)
        peak = std::max<int16_t>(peak, int16_t(std::abs(stereo[i])));
    // A peak of 8000 gives 2000: a crossing counts only after a swing from below -2000 to above
    // 2000.
    const int threshold = peak / 4;
    const qsizetype frames = stereo.size() / 2;
    qsizetype first = -1, last = -1;
    int crossings = 0;
    bool low = false;
    for (qsizetype i = 0; i < frames; ++i) {
        const int s = stereo[i * 2];
        if (s < -threshold) {
            low = true;
        } else if (low && s > threshold) {
            low = false;
            if (first < 0)
                first = i;
            last = i;
            ++crossings;
        }
    }
    // One crossing spans no full period, and last - first would be zero.
    if (crossings < 2)
        return 0;
    // N crossings enclose N - 1 periods: 441 crossings spread over 44100 frames at 44100 Hz give
    // 440.
    return double(crossings - 1) * sampleRate / double(last - first);
}

} // namespace brivo::test
