#pragma once

#include <QString>

namespace brivo::rtmp {

/// rtmp[s]://host[:port]/app[/instance][?query]. The app keeps the instance ("app/instance").
/// rtmps is RTMP over TLS, port 443 unless given.
struct RtmpUrl {
    QString host;
    quint16 port = 1935;
    bool secure = false; ///< rtmps
    QString app;         ///< application path as the connect command's "app" carries it
    QString playPath;    ///< stream name, only filled by parseWithStream
    bool valid = false;

    /// Parses a connection address: everything after the host is the app ("rtmp://h/app/room"
    /// gives app "app/room"). A missing app or a bad port makes it invalid.
    static RtmpUrl parse(const QString& url);
    /// Like parse, but the first segment is the app and the rest the stream name
    /// ("rtmp://h/live/cam1" gives app "live", playPath "cam1"), as the command-line tools want.
    static RtmpUrl parseWithStream(const QString& url);
    /// "rtmp[s]://host[:port]/app" with the port only when it is not the scheme's own.
    QString tcUrl() const;
};

} // namespace brivo::rtmp
