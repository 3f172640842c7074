/*
 * Plays one chat user and turns the asynchronous connection into calls that wait. open() comes
 * first, then a login, which stores the token and runs start() to fetch the client id and register
 * it; enter() sends both. Requests that need an answer go through call(), while pushed events
 * arrive over the shared object and pile up in m_events, where eventsOf() and waitEvent() look for
 * them.
 */
#include "TestChatClient.h"

#include "TestSupport.h"
#include "protocol/RemoteMethods.h"
#include "rtmp/NetConnection.h"
#include "rtmp/SharedObject.h"

#include <QCryptographicHash>
#include <QDateTime>

namespace brivo::test {

using amf::Value;
namespace C = protocol::ChatClientService;

TestChatClient::TestChatClient(const QString& url, QObject* parent)
    : QObject(parent)
    , m_nc(std::make_unique<rtmp::NetConnection>())
    , m_url(url) {
    // A refusal arrives as a status, not through the callback given in call(); the counter lets
    // call() notice it.
    connect(m_nc.get(), &rtmp::NetConnection::netStatus, this, [this](const rtmp::NetStatus& s) {
        if (s.code == QLatin1String("NetConnection.Call.Failed")) {
            ++m_failures;
            m_lastError = s.description;
        }
    });
    m_so = std::make_unique<rtmp::SharedObject>(QString::fromLatin1(protocol::SHARED_OBJECT_NAME), true,
                                                m_nc.get());
    m_so->setClient([this](const QString& method, const amf::ValueList& args) {
        if (method != QLatin1String(protocol::RECEIVE_EVENT) || args.isEmpty())
            return;
        const QVariantMap record = args.first().toVariant().toMap();
        // Stored before the signal goes out, so a slot already finds the record in events().
        m_events.append(record);
        emit eventReceived(record);
    });
}

TestChatClient::~TestChatClient() {
    // The shared object was built on the raw connection pointer, so it goes first.
    m_so.reset();
    m_nc.reset();
}

bool TestChatClient::open() {
    m_nc->connectTo(m_url);
    m_so->connect();
    return waitFor([this] { return m_nc->isConnected() && m_so->isSynced(); }, 10000);
}

void TestChatClient::close() {
    m_nc->close();
}

bool TestChatClient::isConnected() const {
    return m_nc->isConnected();
}

CallOutcome TestChatClient::call(const QString& method, const amf::ValueList& values) {
    auto outcome = std::make_shared<CallOutcome>();
    // With 2 refusals so far, the next makes m_failures 3 and ends the wait below; the older ones
    // do not.
    const int failuresBefore = m_failures;
    // The callback shares ownership of the outcome, because an answer may come after call() has
    // timed out and returned.
    m_nc->call(method, {Value::array(values)}, [outcome](const Value& v) {
        outcome->answered = true;
        outcome->ok = true;
        outcome->value = v.toVariant();
    });
    waitFor([&] { return outcome->answered || m_failures > failuresBefore || !m_nc->isConnected(); }, 10000);
    if (!outcome->answered && m_failures > failuresBefore) {
        outcome->answered = true; // refused with `_error`
        outcome->error = m_lastError;
    }
    return *outcome;
}

void TestChatClient::send(const QString& method, const amf::ValueList& values) {
    m_nc->call(method, {Value::array(values)});
}

static Value now() {
    return Value::date(QDateTime::currentDateTimeUtc());
}

bool TestChatClient::loginGuest(const QString& nickname) {
    const CallOutcome r =
        call(C::LOGIN_GUEST, {Value::string(nickname), Value::number(0), Value::string("false")});
    // A login can be turned down inside a normal result, so ok alone is not enough.
    if (!r.ok || r.map().value("status") == "error")
        return false;
    m_token = r.map().value("accessToken").toString();
    m_resume = r.map().value("resumeToken").toString();
    return start();
}

bool TestChatClient::loginMember(const QString& login, const QString& password) {
    // The password goes out as the 64 hex digits of its SHA-256, not as text.
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256).toHex());
    const CallOutcome r = call(C::LOGIN_BRIVO, {Value::string(login), Value::string(digest),
                                                Value::number(-60), Value::string("false")});
    if (!r.ok || r.map().value("status") == "error")
        return false;
    m_token = r.map().value("accessToken").toString();
    return start();
}

bool TestChatClient::start() {
    const CallOutcome data = call(C::GET_INITIAL_DATA, {tokenValue()});
    if (!data.ok || data.map().isEmpty())
        return false;
    m_initial = data.map();
    // Has to be set before the registration, whose idValue() reads it.
    m_id = m_initial.value("localClientId").toInt();
    return call(C::REGISTER_CHAT_CLIENT, {tokenValue(), idValue(), Value::boolean(false), now()}).ok;
}

QVariant TestChatClient::enter(int roomId) {
    const CallOutcome r = call(protocol::ChatRoomsService::SWITCH_ROOM,
                               {tokenValue(), idValue(), m_room ? Value::number(m_room) : Value::null(),
                                Value::number(roomId), now()});
    // Without a valid reply the old room stays, so the next switch still names it as the room
    // being left. Until the first entry m_room is 0 and null is sent instead.
    if (r.ok && r.value.isValid())
        m_room = roomId;
    return r.value;
}

QVariantList TestChatClient::eventsOf(const QString& type) const {
    QVariantList out;
    for (const QVariant& e : m_events)
        if (e.toMap().value("type").toString() == type)
            out.append(e);
    return out;
}

bool TestChatClient::waitEvent(const QString& type, const std::function<bool(const QVariantMap&)>& pred,
                               int ms) {
    // Looks through the whole list, so an event received before the call matches too; call
    // clearEvents() first when a new one is wanted.
    return waitFor(
        [&] {
            for (const QVariant& e : m_events) {
                const QVariantMap m = e.toMap();
                if (m.value("type").toString() == type && (!pred || pred(m)))
                    return true;
            }
            return false;
        },
        ms);
}

void TestChatClient::sync() {
    call(protocol::PING);
}

} // namespace brivo::test
