#pragma once

#include "util/Singleton.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace brivo {

/// The configured server addresses, process-wide. Filled from config.xml when one is found
/// (`--config FILE`, else config.xml in the user's config folder), else the built-in defaults,
/// which point at the local reference server.
///
/// config.xml: <config version="1"><server address="http(s)://..."/><red5 address="rtmp(s)://..."/>
/// [<tls ca="FILE"/>]</config>. With a CA file (relative to config.xml's folder) the servers'
/// certificates are verified against its authorities only, else against the system's trust store.
class Config : public QObject, public Singleton<Config> {
    Q_OBJECT
    Q_PROPERTY(QString ServerAddress READ serverAddress CONSTANT)
    Q_PROPERTY(QString Red5Address READ red5Address CONSTANT)
    Q_PROPERTY(quint32 FontSize READ fontSize CONSTANT)
public:
    static inline const QString DEFAULT_SERVER_ADDRESS = QStringLiteral("http://127.0.0.1:8080/server");
    static inline const QString DEFAULT_RED5_ADDRESS = QStringLiteral("rtmp://127.0.0.1:1935/brivo");

    QString serverAddress() const { return m_serverAddress; }
    QString red5Address() const { return m_red5Address; }
    quint32 fontSize() const { return m_fontSize; }
    /// The CA file the servers' certificates are checked against ("" : the system's store).
    QString caFile() const { return m_caFile; }
    void setServerAddress(const QString& address) { m_serverAddress = address; }
    void setRed5Address(const QString& address) { m_red5Address = address; }
    void setCaFile(const QString& path) { m_caFile = path; }
    /// Makes every TLS connection of the process (rtmps, https) trust the CA file's authorities
    /// only, when one is configured; false (and the system's store stays) when it is unreadable.
    bool applyTlsTrust() const;

    /// Reads one config.xml; on any error the values stay as they were and `error` says why.
    bool load(const QString& path, QString* error = nullptr);
    /// Parses config.xml text (see load()).
    bool loadFromXml(const QByteArray& xml, QString* error = nullptr);
    /// `--config FILE` among the arguments, else `<configDir>/config.xml` if it exists (configDir
    /// defaults to the user's config folder). Returns the file used, or an empty text for defaults.
    QString loadFromArguments(const QStringList& arguments, const QString& configDir = {});

private:
    friend class Singleton<Config>;
    Config() = default;

    QString m_serverAddress = DEFAULT_SERVER_ADDRESS;
    QString m_red5Address = DEFAULT_RED5_ADDRESS;
    QString m_caFile;
    quint32 m_fontSize = 0;
};

} // namespace brivo
