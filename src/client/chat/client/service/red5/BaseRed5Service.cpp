/*
 * Sends commands over the current Red5 connection and routes the replies to callbacks given at
 * construction. Both public call forms meet in dispatch(), which packs method, values and wrapped
 * callbacks into one Call, then either leaves it with ReloginCallHold or passes it to send(). The
 * wrappers copy what they need instead of capturing the service, so the service object may be gone
 * when a reply arrives.
 */
#include "chat/client/service/red5/BaseRed5Service.h"

#include "chat/client/Options.h"
#include "chat/client/managers/Red5CommandNetConnectionManager.h"
#include "chat/client/managers/ReloginCallHold.h"
#include "chat/client/managers/RoomsManager.h"
#include "chat/client/models/ClientRecord.h"
#include "util/TimeSource.h"

#include <QCryptographicHash>
#include <QObject>

namespace brivo {

BaseRed5Service::BaseRed5Service(ResultCallback result, FaultCallback fault)
    : m_result(std::move(result))
    , m_fault(std::move(fault)) {}

BaseRed5Service::BaseRed5Service(QObject* context, ResultCallback result, FaultCallback fault)
    : m_result(std::move(result))
    , m_fault(std::move(fault))
    , m_hasContext(true)
    , m_context(context) {}

QString BaseRed5Service::passwordHash(const QString& password) {
    return QString::fromLatin1(
        QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256).toHex());
}

qint32 BaseRed5Service::timezoneOffset() {
    const QDateTime local = TimeSource::instance()->now().toLocalTime();
    // Qt counts seconds east of UTC, while the result is minutes with the opposite sign: UTC+3
    // gives 10800 seconds and so -180.
    return -local.offsetFromUtc() / 60;
}

namespace {
void send(const ReloginCallHold::Call& c) {
    // Looked up when the call goes out, so a held call uses the connection that is current by
    // then. Without a connection the call is dropped and neither callback runs.
    CommandConnection* nc = Red5CommandNetConnectionManager::getInstance()->netConnection();
    if (!nc)
        return;
    QVariantList args;
    // The explicit QVariant keeps the values together as one list argument; appending the list
    // directly would spread its elements into separate arguments.
    args.append(QVariant(c.values));
    if (!c.recordList.isEmpty())
        nc->callForRecords(c.method, args, {c.recordList, &ClientRecord::schema()}, c.onResult, c.onFault);
    else if (!c.onFault)
        nc->call(c.method, args, c.onResult);
    else
        nc->callWithFault(c.method, args, c.onResult, c.onFault);
}
} // namespace

void BaseRed5Service::call(const QString& method, const QVariantList& values) {
    dispatch(method, values, QString());
}

void BaseRed5Service::callForClientRecords(const QString& method, const QVariantList& values,
                                           const QString& listName) {
    dispatch(method, values, listName);
}

void BaseRed5Service::dispatch(const QString& method, const QVariantList& values, const QString& recordList) {
    ReloginCallHold::Call c{method, values, {}, {}, recordList};
    if (m_result) {
        if (m_hasContext) {
            // The context is tested when the reply comes in, not when the call is made, so a
            // result for a context that reads as null is discarded.
            c.onResult = [cb = m_result, ctx = m_context](const QVariant& r) {
                if (ctx)
                    cb(r);
            };
        } else {
            c.onResult = m_result;
        }
    }
    if (m_fault) {
        c.onFault = [cb = m_fault, hasContext = m_hasContext, ctx = m_context](const QString& description) {
            // A service built without a context always reports faults; one built with a context
            // reports them only while that context is non-null.
            if (!hasContext || ctx)
                cb(QVariant(description));
        };
    }
    ReloginCallHold* hold = ReloginCallHold::getInstance();
    if (hold->holds(method)) {
        // The hold gets the sending function before it gets the call, so it has the means to send
        // the call later.
        hold->setSender(&send);
        hold->hold(std::move(c));
        return;
    }
    send(c);
}

QVariant BaseRed5Service::token() {
    const QString t = Options::getInstance()->accessToken();
    // A null token becomes an invalid variant, whereas an empty but non-null one is still passed
    // as text.
    return t.isNull() ? QVariant() : QVariant(t);
}

QVariant BaseRed5Service::userId() {
    return Options::getInstance()->userId();
}

QVariant BaseRed5Service::currentRoomId() {
    return RoomsManager::getInstance()->currentRoomId();
}

QVariant BaseRed5Service::now() {
    return TimeSource::instance()->now();
}

} // namespace brivo
