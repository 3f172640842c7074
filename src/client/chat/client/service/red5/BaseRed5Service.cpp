#include "chat/client/service/red5/BaseRed5Service.h"

#include "chat/client/Options.h"
#include "chat/client/managers/Red5CommandNetConnectionManager.h"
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
    return -local.offsetFromUtc() / 60;
}

void BaseRed5Service::call(const QString& method, const QVariantList& values) {
    send(method, values, nullptr);
}

void BaseRed5Service::callForClientRecords(const QString& method, const QVariantList& values,
                                           const QString& listName) {
    send(method, values, &listName);
}

void BaseRed5Service::send(const QString& method, const QVariantList& values, const QString* recordList) {
    CommandConnection* nc = Red5CommandNetConnectionManager::getInstance()->netConnection();
    if (!nc)
        return;
    CommandConnection::ResultCallback onResult;
    if (m_result) {
        if (m_hasContext) {
            onResult = [cb = m_result, ctx = m_context](const QVariant& r) {
                if (ctx)
                    cb(r);
            };
        } else {
            onResult = m_result;
        }
    }
    QVariantList args;
    args.append(QVariant(values));
    if (!m_fault && !recordList) {
        nc->call(method, args, std::move(onResult));
        return;
    }
    CommandConnection::FaultCallback onFault;
    if (m_fault)
        onFault = [cb = m_fault, hasContext = m_hasContext, ctx = m_context](const QString& description) {
            if (!hasContext || ctx)
                cb(QVariant(description));
        };
    if (recordList)
        nc->callForRecords(method, args, {*recordList, &ClientRecord::schema()}, std::move(onResult),
                           std::move(onFault));
    else
        nc->callWithFault(method, args, std::move(onResult), std::move(onFault));
}

QVariant BaseRed5Service::token() {
    const QString t = Options::getInstance()->accessToken();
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
