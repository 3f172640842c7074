#pragma once

#include "amf/AmfValue.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace brivo::rtmp {
class NetConnection;
class SharedObject;
} // namespace brivo::rtmp

namespace brivo::test {

/// The answer to one remote call as a test sees it.
struct CallOutcome {
    bool answered = false; ///< a `_result` or `_error` came back in time
    bool ok = false;       ///< `_result`
    QVariant value;        ///< the result, decoded to the client's tree
    QString error;         ///< the `_error`'s description
    QVariantMap map() const { return value.toMap(); }
};

/// One chat user over a real RTMP connection: connects to "brivo", opens the event channel and
/// keeps every event record it receives.
class TestChatClient : public QObject {
    Q_OBJECT
public:
    explicit TestChatClient(const QString& url, QObject* parent = nullptr);
    ~TestChatClient() override;

    /// Connects and subscribes to the event channel; false when either does not happen in time.
    bool open();
    void close();
    bool isConnected() const;

    /// Calls a method with its values as the one array argument and waits for the answer.
    CallOutcome call(const QString& method, const amf::ValueList& values = {});
    /// Sends a call without waiting (for fan-out measurements).
    void send(const QString& method, const amf::ValueList& values);

    bool loginGuest(const QString& nickname);
    bool loginMember(const QString& login, const QString& password);
    /// getInitialData + registerChatClient; the initial data is kept.
    bool start();
    /// switchRoom into roomId; the reply (null when refused) is returned.
    QVariant enter(int roomId);

    QString token() const { return m_token; }
    /// The secret a guest's login answered, for his silent re-login.
    QString resumeToken() const { return m_resume; }
    int id() const { return m_id; }
    int roomId() const { return m_room; }
    QVariantMap initialData() const { return m_initial; }
    amf::Value tokenValue() const { return amf::Value::string(m_token); }
    amf::Value idValue() const { return amf::Value::number(m_id); }

    rtmp::NetConnection* connection() const { return m_nc.get(); }
    const QVariantList& events() const { return m_events; }
    /// Events of one type received so far.
    QVariantList eventsOf(const QString& type) const;
    /// Waits until an event of the type (and matching pred, when given) has arrived.
    bool waitEvent(const QString& type, const std::function<bool(const QVariantMap&)>& pred = {},
                   int ms = 5000);
    void clearEvents() { m_events.clear(); }
    /// Every event sent to this client before this call has arrived: a round trip on the connection.
    void sync();

signals:
    void eventReceived(const QVariantMap& record);

private:
    std::unique_ptr<rtmp::NetConnection> m_nc;
    std::unique_ptr<rtmp::SharedObject> m_so;
    QString m_url;
    QVariantList m_events;
    QString m_token;
    QString m_resume;
    int m_id = 0;
    int m_room = 0;
    QVariantMap m_initial;
    int m_failures = 0;
    QString m_lastError;
};

} // namespace brivo::test
