#pragma once

#include "chat/client/managers/CommandConnection.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <functional>

namespace brivo::test {

/// Resets every process-wide object of the client core (connection owner first) and installs
/// `factory` for new connections (null: RTMP).
void resetClientCore();

/// A command connection without sockets: records what is sent; the test plays the server.
class FakeCommandConnection : public CommandConnection {
    Q_OBJECT
public:
    struct Call {
        QString method;
        QVariantList args;
        ResultCallback onResult;
        bool sentWhileConnected = false;
        FaultCallback onFault;
    };

    using CommandConnection::CommandConnection;

    /// Every FakeCommandConnection made through the factory, in order (dropped ones stay listed
    /// as null).
    static QList<QPointer<FakeCommandConnection>>& made();
    /// Installs the factory that makes FakeCommandConnections.
    static void install();

    void connectTo(const QString& url) override {
        m_url = url;
        ++m_connectCount;
    }
    bool isConnected() const override { return m_connected; }
    void call(const QString& method, const QVariantList& args, ResultCallback onResult) override {
        // Like the RTMP library: calls while connecting are held and go out on connect.
        Call c{method, args, std::move(onResult), m_connected, {}};
        if (m_connected && answerPings && method == QLatin1String("ping") && c.onResult) {
            c.onResult(QVariant());
            return;
        }
        if (m_connected)
            m_sent.append(c);
        else
            m_held.append(c);
        // A live server answers the keep-alive at once (a hung one is made by clearing this).
        if (m_connected && m_answersPings && method == QLatin1String("ping") && c.onResult)
            c.onResult(QVariant());
    }
    void callWithFault(const QString& method, const QVariantList& args, ResultCallback onResult,
                       FaultCallback onFault) override {
        call(method, args, std::move(onResult));
        QList<Call>& calls = m_connected ? m_sent : m_held;
        calls.last().onFault = std::move(onFault);
    }
    void registerMethod(const QString& name, MethodHandler handler) override {
        m_methods.append({name, handler});
    }
    void openEventChannel(const QString& name, bool persistent, ChannelClient client) override {
        m_channelName = name;
        m_channelPersistent = persistent;
        m_channel = std::move(client);
        ++m_channelsOpened;
    }
    void close() override {
        m_connected = false;
        ++m_closeCount;
    }

    // The test's side.
    void succeed() {
        m_connected = true;
        m_sent.append(m_held);
        m_held.clear();
        emit netStatus(QStringLiteral("NetConnection.Connect.Success"), QStringLiteral("status"), {});
    }
    void fail() {
        emit netStatus(QStringLiteral("NetConnection.Connect.Failed"), QStringLiteral("error"), {});
    }
    void drop() {
        m_connected = false;
        emit netStatus(QStringLiteral("NetConnection.Connect.Closed"), QStringLiteral("status"), {});
    }
    void pushEvent(const QVariantMap& record) {
        if (m_channel)
            m_channel(QStringLiteral("receiveEvent"), {record});
    }
    /// Calls sent under `method`.
    QList<Call> sent(const QString& method) const {
        QList<Call> out;
        for (const Call& c : m_sent)
            if (c.method == method)
                out.append(c);
        return out;
    }

    /// Answer keep-alive pings at once, as a healthy server does (for tests that advance the
    /// clock past the unanswered-ping limit without being about the connection).
    bool answerPings = false;
    QString m_url;
    int m_connectCount = 0;
    int m_closeCount = 0;
    bool m_connected = false;
    bool m_answersPings = true;
    QList<Call> m_sent;
    QList<Call> m_held;
    QList<QPair<QString, MethodHandler>> m_methods;
    QString m_channelName;
    bool m_channelPersistent = false;
    ChannelClient m_channel;
    int m_channelsOpened = 0;
};

} // namespace brivo::test
