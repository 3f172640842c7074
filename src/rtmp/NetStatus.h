#pragma once

#include "amf/AmfValue.h"

#include <QMetaType>
#include <QString>

namespace brivo::rtmp {

/// A status report: the info object's level, code and description, and the object itself.
struct NetStatus {
    QString level;
    QString code;
    QString description;
    amf::Value info;

    /// From an info object (object or ECMA array with level/code/description keys).
    static NetStatus fromInfo(const amf::Value& info);
    /// A locally raised report with a fresh info object.
    static NetStatus make(const QString& level, const QString& code, const QString& description = {});
};

/// The info object among a reply's values: the last object-like value that has a "code" key.
amf::Value findInfoObject(const amf::Value& commandObject, const amf::ValueList& args);

} // namespace brivo::rtmp

Q_DECLARE_METATYPE(brivo::rtmp::NetStatus)
