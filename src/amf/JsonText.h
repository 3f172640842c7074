#pragma once

// Private to the library: a small JSON reader and the text helpers of the tagged JSON form.
// It keeps what QJsonDocument drops: member order, and integer vs fraction/exponent literals.

#include "AmfValue.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace brivo::amf::detail {

struct JsonNode {
    enum class Kind { Null, Bool, Integer, Double, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    qint64 integer = 0;
    double number = 0;
    QString string;
    QList<JsonNode> items;
    QList<QPair<QString, JsonNode>> members;
    qsizetype offset = 0; ///< where the node starts in the text

    const JsonNode* member(const QString& name) const {
        for (const auto& m : members) {
            if (m.first == name)
                return &m.second;
        }
        return nullptr;
    }
};

/// Parses one JSON document (RFC 8259) with a nesting limit; on failure sets error.
bool parseJson(QByteArrayView text, JsonNode& out, DecodeError& error, int maxDepth);

/// Appends s as a JSON string literal.
void appendJsonString(QByteArray& out, QStringView s);
/// Appends a double so that it reads back as the same double and never as an integer
/// ("5.0", "0.1", "1e+300"); NaN and infinities have no JSON literal and must be tagged.
void appendJsonDouble(QByteArray& out, double d);

} // namespace brivo::amf::detail
