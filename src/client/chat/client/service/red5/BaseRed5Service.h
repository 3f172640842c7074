#pragma once

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>

class QObject;

namespace brivo {

/// Base of the service classes: one object per remote call, made with the callback for that
/// call's result. On the wire a call is the method name and exactly one argument, the array of
/// its values. A refused or undeliverable call calls nothing.
class BaseRed5Service {
public:
    using ResultCallback = std::function<void(const QVariant& result)>;
    /// A refusal of the server, called with its description (a string).
    using FaultCallback = std::function<void(const QVariant& fault)>;

    explicit BaseRed5Service(ResultCallback result = {}, FaultCallback fault = {});
    /// The result (and fault) is dropped when `context` has been destroyed by the time it arrives.
    BaseRed5Service(QObject* context, ResultCallback result, FaultCallback fault = {});
    virtual ~BaseRed5Service() = default;

    /// SHA-256 of the text's UTF-8 bytes as 64 lower-case hexadecimal characters.
    static QString passwordHash(const QString& password);
    /// The device's offset in minutes, UTC minus local time (positive west of Greenwich).
    static qint32 timezoneOffset();
    const FaultCallback& faultCallback() const { return m_fault; }

protected:
    /// Sends `method` with the one array of `values` on the command connection (opening one when
    /// there is none).
    void call(const QString& method, const QVariantList& values);
    /// As call(), for a result whose member `listName` lists client records: they may come as
    /// flat records read straight from the reply (see ClientRecord).
    void callForClientRecords(const QString& method, const QVariantList& values, const QString& listName);

    // Values most calls begin with.
    static QVariant token();
    static QVariant userId();
    /// The current room's id (0 with no current room).
    static QVariant currentRoomId();
    static QVariant now();

private:
    void dispatch(const QString& method, const QVariantList& values, const QString& recordList);

    ResultCallback m_result;
    FaultCallback m_fault;
    bool m_hasContext = false;
    QPointer<QObject> m_context;
};

} // namespace brivo
