#pragma once

#include <QByteArray>
#include <QString>

namespace brivo::tools {

/// The script-tag body to record from a data message body: "onMetaData" bodies as they are, and
/// "@setDataFrame" ones without that first name; empty for anything else (stream control data).
QByteArray recordableData(const QByteArray& body);

/// Whether a stream name (from the network) may become a file name: letters, digits, "_", "-"
/// and "." (not first), at most 128 characters; so no separators, "..", hidden files or options.
bool isSafeFileName(const QString& name);

} // namespace brivo::tools
