#pragma once

// Private to the library: direct access to values for the codecs.

#include "AmfValue.h"

namespace brivo::amf {
namespace detail {

/// Lets the codecs build and read values without copying through the public API.
struct ValueAccess {
    static Value make(Value::Type t) {
        Value v;
        v.m_type = t;
        v.m_body.reset(new Value::Body); // owned by the shared pointer at once
        return v;
    }
    static Value::Body* body(Value& v) { return v.m_body.data(); }
    static const Value::Body* body(const Value& v) { return v.m_body.data(); }
    static const QString& string(const Value& v) { return v.m_string; }
    static void setString(Value& v, QString&& s) { v.m_string = std::move(s); }
    static double number(const Value& v) { return v.m_number; }
    static bool boolean(const Value& v) { return v.m_bool; }
    static qint16 timeZone(const Value& v) { return v.m_timeZone; }
    static Value makeString(QString&& s) {
        Value v;
        v.m_type = Value::Type::String;
        v.m_string = std::move(s);
        return v;
    }
    static Value makeNumber(Value::Type t, double d) {
        Value v;
        v.m_type = t;
        v.m_number = d;
        return v;
    }
};

/// Externalizable classes that wrap exactly one value.
inline bool isKnownExternalizable(const QString& className) {
    return className == QLatin1String("flex.messaging.io.ArrayCollection") ||
           className == QLatin1String("flex.messaging.io.ObjectProxy");
}

} // namespace detail
} // namespace brivo::amf
