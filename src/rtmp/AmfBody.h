#pragma once

// Private to the library: the AMF part of command, data and shared-object messages.

#include "Message.h"

#include "amf/AmfValue.h"

#include <QByteArrayView>
#include <QString>

namespace brivo::rtmp::detail {

/// The values part of a message of type `amf0`, or of type `amf3` after its leading byte. False
/// for any other type (error `notThisType`) or an `amf3` message without that byte (`empty`).
bool amfBody(const Message& m, quint8 amf0, quint8 amf3, QByteArrayView& body, QString* error,
             const char* notThisType, const char* empty);

/// Appends the AMF0 values (any of them AVM+-switched) that fill `body` exactly.
bool readValues(QByteArrayView body, amf::ValueList& out, QString* error);

} // namespace brivo::rtmp::detail
