/*
 * Builds command lines for ffmpeg and ffprobe, runs them as child processes and turns their text
 * output into values a test can compare. sourceArgs() supplies the input and codec part that
 * makeMediaFile() completes with an output file. probeFile() reads ffprobe's JSON, while
 * decodeArgs() and decodedFrames() are two halves of one exchange: the first asks ffmpeg for
 * framecrc text, the second parses it. Functions that run a tool give it 30 seconds and report
 * failure through *error, which must not be null.
 */
#include "MediaTools.h"

#include "PeerProcess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace brivo::interop {

QString videoCodecName(MediaKind kind) {
    return kind == MediaKind::SorensonSpeex ? QStringLiteral("flv1") : QStringLiteral("h264");
}

QString audioCodecName(MediaKind kind) {
    return kind == MediaKind::SorensonSpeex ? QStringLiteral("speex") : QStringLiteral("aac");
}

// The list stops before the output format and destination, so the caller must append both.
QStringList sourceArgs(MediaKind kind, double seconds, bool realTime) {
    const bool speex = kind == MediaKind::SorensonSpeex;
    const QString rate = speex ? QStringLiteral("16000") : QStringLiteral("44100");
    QStringList args{QStringLiteral("-nostdin"), QStringLiteral("-hide_banner"), QStringLiteral("-v"),
                     QStringLiteral("error")};
    // An input option to ffmpeg, so it has to come before the -i it paces.
    if (realTime)
        args << QStringLiteral("-re");
    // Since -t follows both inputs it limits the output; the generated sources would otherwise
    // never end.
    args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
         << QStringLiteral("testsrc=size=160x120:rate=15") << QStringLiteral("-f") << QStringLiteral("lavfi")
         << QStringLiteral("-i") << QStringLiteral("sine=frequency=440:sample_rate=%1").arg(rate)
         << QStringLiteral("-t") << QString::number(seconds);
    // At 15 pictures per second, -g 15 puts at most one second between key frames in both
    // variants. The sine source already runs at the encoder's sample rate.
    if (speex)
        args << QStringLiteral("-c:v") << QStringLiteral("flv") << QStringLiteral("-g")
             << QStringLiteral("15") << QStringLiteral("-c:a") << QStringLiteral("libspeex")
             << QStringLiteral("-ar") << QStringLiteral("16000") << QStringLiteral("-ac")
             << QStringLiteral("1");
    else
        args << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-preset")
             << QStringLiteral("ultrafast") << QStringLiteral("-tune") << QStringLiteral("zerolatency")
             << QStringLiteral("-g") << QStringLiteral("15") << QStringLiteral("-pix_fmt")
             << QStringLiteral("yuv420p") << QStringLiteral("-c:a") << QStringLiteral("aac")
             << QStringLiteral("-ar") << QStringLiteral("44100");
    return args;
}

bool makeMediaFile(const QString& path, MediaKind kind, double seconds, QString* error) {
    const QString ffmpeg = findProgram(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty()) {
        *error = QStringLiteral("ffmpeg is not installed");
        return false;
    }
    PeerProcess p(QStringLiteral("ffmpeg (make file)"));
    QStringList args = sourceArgs(kind, seconds);
    // With -nostdin ffmpeg cannot ask about an existing file, so -y is needed to overwrite one.
    args << QStringLiteral("-y") << QStringLiteral("-f") << QStringLiteral("flv") << path;
    // The order matters: the exit code means something only once the process has ended. After a
    // timeout, the destructor of p stops ffmpeg.
    if (!p.start(ffmpeg, args) || !p.waitFinished(30000) || p.exitCode() != 0) {
        *error = QString::fromStdString(p.describe());
        return false;
    }
    return true;
}

// Returns the first stream of that type, or null if there is none. The pointer leads into streams
// and is valid only while that list is unchanged.
const StreamInfo* ProbeInfo::find(const QString& type) const {
    for (const StreamInfo& s : streams) {
        if (s.type == type)
            return &s;
    }
    return nullptr;
}

bool probeFile(const QString& path, ProbeInfo& info, QString* error) {
    const QString ffprobe = findProgram(QStringLiteral("ffprobe"));
    if (ffprobe.isEmpty()) {
        *error = QStringLiteral("ffprobe is not installed");
        return false;
    }
    PeerProcess p(QStringLiteral("ffprobe"));
    // -count_frames makes ffprobe read the whole file and report nb_read_frames, which fills
    // StreamInfo::frames.
    if (!p.start(ffprobe, {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                           QStringLiteral("-show_streams"), QStringLiteral("-show_format"),
                           QStringLiteral("-of"), QStringLiteral("json"), path}) ||
        !p.waitFinished(30000) || p.exitCode() != 0) {
        *error = QString::fromStdString(p.describe());
        return false;
    }
    // Text that is not valid JSON gives an empty object here and ends in the "no streams" error
    // below.
    const QJsonObject root = QJsonDocument::fromJson(p.standardOutput()).object();
    // Clears results of an earlier probe, since streams are appended. If ffprobe itself fails,
    // info keeps its old content.
    info = ProbeInfo{};
    info.duration = root.value(QStringLiteral("format"))
                        .toObject()
                        .value(QStringLiteral("duration"))
                        .toString()
                        .toDouble();
    for (const QJsonValue& v : root.value(QStringLiteral("streams")).toArray()) {
        const QJsonObject s = v.toObject();
        StreamInfo si;
        si.type = s.value(QStringLiteral("codec_type")).toString();
        si.codec = s.value(QStringLiteral("codec_name")).toString();
        // ffprobe writes these numbers as JSON strings. A missing key leaves the default of -1,
        // which tells "not reported" from zero.
        if (s.contains(QStringLiteral("duration")))
            si.duration = s.value(QStringLiteral("duration")).toString().toDouble();
        if (s.contains(QStringLiteral("nb_read_frames")))
            si.frames = s.value(QStringLiteral("nb_read_frames")).toString().toInt();
        info.streams.append(si);
    }
    if (info.streams.isEmpty()) {
        *error = QStringLiteral("ffprobe found no streams in %1").arg(path);
        return false;
    }
    return true;
}

// -map 0 takes all streams of the input, where ffmpeg would otherwise choose one per type. The
// final "-" sends the text to standard output.
QStringList decodeArgs(const QString& input) {
    return {QStringLiteral("-nostdin"), QStringLiteral("-hide_banner"),
            QStringLiteral("-v"),       QStringLiteral("error"),
            QStringLiteral("-i"),       input,
            QStringLiteral("-map"),     QStringLiteral("0"),
            QStringLiteral("-f"),       QStringLiteral("framecrc"),
            QStringLiteral("-")};
}

QMap<QString, QStringList> decodedFrames(const QByteArray& framecrc) {
    // Header lines "#media_type N: video" name each stream index; frame lines are
    // "index, dts, pts, duration, size, crc".
    QMap<QByteArray, QString> typeOf;
    // For example, "#media_type 0: video" followed by "0, 0, 0, 1, 28800, 0x1234abcd" adds "28800
    // 0x1234abcd" to the list under "video".
    QMap<QString, QStringList> frames;
    for (const QByteArray& raw : framecrc.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith("#media_type")) {
            // "#media_type" is 11 characters long, so " 0: video" remains to be split at the
            // colon.
            const QList<QByteArray> parts = line.mid(11).split(':');
            if (parts.size() == 2)
                typeOf.insert(parts[0].trimmed(), QString::fromLatin1(parts[1].trimmed()));
            continue;
        }
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> fields = line.split(',');
        if (fields.size() < 6)
            continue;
        // An index that no header line has named is kept under "stream N" instead of being
        // dropped.
        const QString type =
            typeOf.value(fields[0].trimmed(), QStringLiteral("stream ") + fields[0].trimmed());
        // Only size and checksum are kept, so two decodes with shifted timestamps still compare
        // equal. Frames stay in output order.
        frames[type].append(QString::fromLatin1(fields[4].trimmed() + ' ' + fields[5].trimmed()));
    }
    return frames;
}

} // namespace brivo::interop
