#pragma once

#include <QList>
#include <QString>

namespace brivo::bench {

struct RelayOptions {
    int players = 20;
    double seconds = 10; ///< media length of the published file
    QString tool;        ///< the brivo-rtmp executable (publisher-side players, our relay)
    QString workDir;     ///< media file, nginx config, logs
    bool withNginx = true;
    bool withOurs = true;
    /// An already running relay to compare as well (e.g. brivo-server): its app URL and pid.
    QString externalUrl;
    qint64 externalPid = 0;
    QString externalLabel = QStringLiteral("external");
    /// brivo-server as a contender: guests log in, the tools pass their tokens (see AppServer).
    bool withApp = false;
    /// brivo-server over RTMPS as well, right after it over RTMP (same server, same players).
    bool withAppTls = false;
    QString serverProgram; ///< the brivo-server executable
};

struct RelayResult {
    QString label;
    QString error;
    double cpuSeconds = 0;        ///< relay process CPU (user+system) during the run
    double cpuPerMediaSecond = 0; ///< cpuSeconds / media seconds
    double firstKeyP50Ms = -1, firstKeyP99Ms = -1, firstKeyMaxMs = -1; ///< player start to first key frame
    double firstVideoP50Ms = -1, firstVideoP99Ms = -1, firstVideoMaxMs = -1; ///< player start to any video
    int playersOk = 0;                                                       ///< players that received video
    double videoPerPlayer = 0;                                               ///< mean video messages received
};

/// One ffmpeg publisher (the file in real time, codec copy) and N brivo-rtmp players through each
/// relay in turn, on this machine in this run.
QList<RelayResult> measureRelays(const RelayOptions& options);

} // namespace brivo::bench
