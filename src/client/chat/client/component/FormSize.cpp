/*
 * Reads, writes and scales a rectangle of four doubles, with the same keys in both directions so
 * that encoded values can be decoded again.
 */
#include "chat/client/component/FormSize.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace brivo {

void FormSize::decodeJSON(const QString& text) {
    // Text that fails to parse gives an empty object, so isDouble() is false for every key below.
    const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
    const auto take = [&o](const char* key, double& field) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isDouble())
            field = v.toDouble();
    };
    take("x", x);
    take("y", y);
    take("w", w);
    take("h", h);
}

QVariantMap FormSize::encodeJSON() const {
    return {{QStringLiteral("x"), x},
            {QStringLiteral("y"), y},
            {QStringLiteral("w"), w},
            {QStringLiteral("h"), h}};
}

// The rectangle 10, 20, 100, 50 scaled by 2 and 0.5 becomes 20, 10, 200, 25.
void FormSize::scale(double horizontal, double vertical) {
    x *= horizontal;
    w *= horizontal;
    y *= vertical;
    h *= vertical;
}

} // namespace brivo
