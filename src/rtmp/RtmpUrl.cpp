/*
 * Splits an rtmp or rtmps address into its parts and builds the connect address back from them.
 * Both parse functions share parseImpl and differ in whether the first slash of the path splits
 * off a stream name. The valid flag is set last, so a failed parse can leave some fields filled
 * and callers must test it.
 */
#include "RtmpUrl.h"

#include <QUrl>

namespace brivo::rtmp {

namespace {

RtmpUrl parseImpl(const QString& text, bool splitStream) {
    RtmpUrl r;
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("rtmp") && scheme != QLatin1String("rtmps")) ||
        url.host().isEmpty())
        return r;
    r.secure = scheme == QLatin1String("rtmps");
    const int port = url.port(r.secure ? 443 : 1935);
    if (port <= 0 || port > 65535)
        return r;
    r.host = url.host();
    r.port = quint16(port);
    QString path = url.path(QUrl::FullyDecoded);
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path.isEmpty())
        return r;
    if (splitStream) {
        const int slash = path.indexOf(QLatin1Char('/'));
        if (slash < 0)
            return r;
        r.app = path.left(slash);
        r.playPath = path.mid(slash + 1);
        if (r.playPath.isEmpty())
            return r;
    } else {
        r.app = path;
    }
    if (url.hasQuery())
        (splitStream ? r.playPath : r.app) += QLatin1Char('?') + url.query(QUrl::FullyEncoded);
    r.valid = true;
    return r;
}

} // namespace

RtmpUrl RtmpUrl::parse(const QString& url) {
    return parseImpl(url, false);
}

RtmpUrl RtmpUrl::parseWithStream(const QString& url) {
    return parseImpl(url, true);
}

// Leaves out the query that app may carry.
QString RtmpUrl::tcUrl() const {
    QString app = this->app;
    const int q = app.indexOf(QLatin1Char('?'));
    if (q >= 0)
        app.truncate(q);
    // QUrl::host() gives IPv6 addresses without brackets, so "::1" becomes "[::1]" again to keep
    // its colons apart from the port.
    QString s = (secure ? QStringLiteral("rtmps://") : QStringLiteral("rtmp://")) +
                (host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host);
    if (port != (secure ? 443 : 1935))
        s += QLatin1Char(':') + QString::number(port);
    return s + QLatin1Char('/') + app;
}

} // namespace brivo::rtmp
