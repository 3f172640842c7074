/*
 * Decides which stream data gets recorded and which stream names can serve as file names.
 */
#include "MediaData.h"

#include "amf/Amf0.h"

#include <QRegularExpression>

namespace brivo::tools {

QByteArray recordableData(const QByteArray& body) {
    amf::Amf0Reader reader(body);
    amf::Value name;
    if (!reader.read(name) || !name.isString())
        return {};
    if (name.toString() == QLatin1String("onMetaData"))
        return body;
    // The reader now stands just past the first name, so the rest is judged again as a body of its
    // own and must itself begin with onMetaData.
    if (name.toString() == QLatin1String("@setDataFrame"))
        return recordableData(body.mid(reader.position()));
    return {};
}

bool isSafeFileName(const QString& name) {
    static const QRegularExpression safe(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_][A-Za-z0-9_.-]{0,127}")));
    return safe.match(name).hasMatch();
}

} // namespace brivo::tools
