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
/// config.xml: <config version="1"><server address="http://..."/><red5 address="rtmp://..."/></config>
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
    void setServerAddress(const QString& address) { m_serverAddress = address; }
    void setRed5Address(const QString& address) { m_red5Address = address; }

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
    quint32 m_fontSize = 0;
};

} // namespace brivo
