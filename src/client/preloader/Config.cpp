/*
 * Reads the server addresses and an optional CA file from config.xml and can make that CA file the
 * process's TLS trust. loadFromArguments() picks the file, load() checks its size and
 * loadFromXml() parses it. Parsed values are collected in locals and stored only once the whole
 * text is accepted, so a failed load keeps the earlier ones. applyTlsTrust() works from the stored
 * CA path, so it belongs after loading.
 */
#include "preloader/Config.h"

#include "ClientLog.h"

#include "rtmp/Transport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <QXmlStreamReader>
#include <memory>

namespace brivo {

namespace {

bool hasScheme(const QString& address, std::initializer_list<const char*> schemes) {
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    for (const char* s : schemes)
        if (url.scheme() == QLatin1String(s))
            return true;
    return false;
}

constexpr qint64 MAX_CONFIG_SIZE = 64 * 1024;

} // namespace

bool Config::load(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot open %1: %2").arg(path, file.errorString());
        return false;
    }
    if (file.size() > MAX_CONFIG_SIZE) {
        if (error)
            *error = QStringLiteral("%1 is too large").arg(path);
        return false;
    }
    // Remembered so that only a path this file brings in is resolved below; one set earlier stays
    // untouched when the file names no CA.
    const QString caBefore = m_caFile;
    if (!loadFromXml(file.readAll(), error))
        return false;
    // With /etc/app/config.xml and ca="ca.pem" the stored path becomes /etc/app/ca.pem.
    if (m_caFile != caBefore && QFileInfo(m_caFile).isRelative())
        m_caFile = QFileInfo(path).dir().filePath(m_caFile);
    return true;
}

bool Config::applyTlsTrust() const {
    if (m_caFile.isEmpty())
        return true;
    QString why;
    const QList<QSslCertificate> authorities = rtmp::Transport::loadCaFile(m_caFile, &why);
    if (authorities.isEmpty()) {
        // Nothing is trusted that was not before: the servers' certificates then fail to verify.
        qCWarning(lcConfig).noquote() << "CA file not used:" << why;
        return false;
    }
    // Qt applies the default configuration to new TLS sockets and leaves existing ones alone, so
    // this must run before the connections it should govern.
    QSslConfiguration::setDefaultConfiguration(rtmp::Transport::clientConfiguration(authorities));
    qCInfo(lcConfig) << "servers' certificates are checked against" << m_caFile;
    return true;
}

bool Config::loadFromXml(const QByteArray& xml, QString* error) {
    QXmlStreamReader reader(xml);
    QString server, red5, ca;
    bool sawRoot = false;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (!sawRoot) {
            if (reader.name() != QLatin1String("config")) {
                // Raised as a reader error so that it takes the same hasError() branch as
                // malformed XML.
                reader.raiseError(QStringLiteral("root element is not <config>"));
                break;
            }
            sawRoot = true;
            continue;
        }
        // Names match at any depth below the root, and a repeated element replaces the earlier
        // value. A missing attribute reads as empty, which further down means that the current
        // value stays.
        if (reader.name() == QLatin1String("server"))
            server = reader.attributes().value(QLatin1String("address")).toString().trimmed();
        else if (reader.name() == QLatin1String("red5"))
            red5 = reader.attributes().value(QLatin1String("address")).toString().trimmed();
        else if (reader.name() == QLatin1String("tls"))
            ca = reader.attributes().value(QLatin1String("ca")).toString().trimmed();
    }
    QString why;
    if (reader.hasError())
        why = reader.errorString();
    else if (!sawRoot)
        why = QStringLiteral("no <config> element");
    else if (!server.isEmpty() && !hasScheme(server, {"http", "https"}))
        why = QStringLiteral("server address is not an http(s) address");
    else if (!red5.isEmpty() && !hasScheme(red5, {"rtmp", "rtmps"}))
        why = QStringLiteral("red5 address is not an rtmp or rtmps address");
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    if (!server.isEmpty())
        m_serverAddress = server;
    if (!red5.isEmpty())
        m_red5Address = red5;
    if (!ca.isEmpty())
        m_caFile = ca;
    return true;
}

QString Config::loadFromArguments(const QStringList& arguments, const QString& configDir) {
    QString path;
    // An option given last, without a value after it, counts as absent and the config folder is
    // searched.
    const qsizetype at = arguments.indexOf(QStringLiteral("--config"));
    if (at >= 0 && at + 1 < arguments.size()) {
        path = arguments.at(at + 1);
    } else {
        const QString dir = configDir.isEmpty()
                                ? QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
                                : configDir;
        const QString candidate = dir + QStringLiteral("/config.xml");
        if (QFileInfo::exists(candidate))
            path = candidate;
    }
    if (path.isEmpty())
        return {};
    QString error;
    // A file named by --config that fails to load ends here too; the folder's config.xml is not
    // tried in its place.
    if (!load(path, &error)) {
        qCWarning(lcConfig) << "config not used, built-in addresses apply:" << error;
        return {};
    }
    qCInfo(lcConfig) << "config read from" << path;
    return path;
}

} // namespace brivo
