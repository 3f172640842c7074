/*
 * Finds a message's AMF0 bytes without copying them, then decodes value after value until none
 * remain.
 */
#include "AmfBody.h"

#include "amf/Amf0.h"

namespace brivo::rtmp::detail {

bool amfBody(const Message& m, quint8 amf0, quint8 amf3, QByteArrayView& body, QString* error,
             const char* notThisType, const char* empty) {
    // Borrows m.payload's bytes, so the view must not outlive them.
    body = QByteArrayView(m.payload);
    if (m.typeId == amf3) {
        if (body.isEmpty()) {
            if (error)
                *error = QString::fromLatin1(empty);
            return false;
        }
        // The byte's value goes unchecked; a 1-byte payload leaves an empty body, which readValues
        // accepts as zero values.
        body = body.sliced(1);
    } else if (m.typeId != amf0) {
        if (error)
            *error = QString::fromLatin1(notThisType);
        return false;
    }
    return true;
}

bool readValues(QByteArrayView body, amf::ValueList& out, QString* error) {
    amf::Amf0Reader r(body);
    while (!r.atEnd()) {
        amf::Value v;
        if (!r.read(v)) {
            if (error)
                *error = r.error().reason;
            // Values decoded before the failure stay in out.
            return false;
        }
        out.append(v);
    }
    return true;
}

} // namespace brivo::rtmp::detail
