#pragma once

#include "server/storage/ChatStore.h"
#include "server/web/WebAuth.h"
#include "server/web/WebServer.h"

#include <QHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace brivo::test {

/// Tokens handed out by a pretend chat application.
class FakeAuth : public server::WebAuth {
public:
    std::optional<server::Id> userIdForToken(const QString& token) override {
        const auto it = tokens.constFind(token);
        return it == tokens.cend() ? std::nullopt : std::optional<server::Id>(*it);
    }
    QHash<QString, server::Id> tokens;
};

struct HttpReply {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
};

/// A data folder, an assets folder and a WebServer on 127.0.0.1 port 0.
class WebFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString url(const QString& path) const;
    HttpReply get(const QString& path);
    HttpReply post(const QString& path, const QByteArray& body, const QByteArray& contentType,
                   const QList<QPair<QByteArray, QByteArray>>& headers = {});
    /// Sends bytes as they are over a plain socket and collects what comes back until the server
    /// has sent `responses` complete responses or closed the connection.
    QByteArray raw(const QByteArray& request, int responses = 1);
    /// Status code of the first response in raw bytes (0 if none).
    static int rawStatus(const QByteArray& response);
    /// Writes a file (creating folders) and returns its path.
    static QString writeFile(const QString& path, const QByteArray& bytes);
    /// A small PNG of the given size.
    static QByteArray png(int width, int height);

    QString dataDir() const { return m_data.path(); }
    QString assetsDir() const { return m_assets.path(); }

    QTemporaryDir m_data;
    QTemporaryDir m_assets;
    server::ChatStore m_store;
    FakeAuth m_auth;
    std::unique_ptr<server::WebServer> m_web;
    server::Id m_alice;
};

} // namespace brivo::test
