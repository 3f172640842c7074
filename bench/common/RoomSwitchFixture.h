#pragma once

// The room-switch reply that the benchmarks share: the fixture as the server sends it, and the
// same reply grown to more records.

#include "amf/AmfValue.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace brivo::bench {

inline const char* kRoomSwitchFixture = "room-switch-500.amf0";

/// The fixture's bytes: looked for at `where`, then in $BRIVO_FIXTURES, the shared fixtures folder
/// and the copy in bench/amf/fixtures.
inline QByteArray loadRoomSwitchFixture(const QString& where) {
    QStringList candidates;
    if (!where.isEmpty())
        candidates << where;
    if (!qEnvironmentVariableIsEmpty("BRIVO_FIXTURES"))
        candidates << qEnvironmentVariable("BRIVO_FIXTURES");
    candidates << QStringLiteral(BRIVO_FIXTURES_DEFAULT) << QStringLiteral(BRIVO_REPO_FIXTURES);
    for (const QString& c : candidates) {
        const QString path =
            QFileInfo(c).isDir() ? c + QLatin1Char('/') + QLatin1String(kRoomSwitchFixture) : c;
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "fixture: %s\n", qPrintable(path));
            return f.readAll();
        }
    }
    return {};
}

// Texts that real records share (and AMF3 sends once); every other text differs per user.
inline const QStringList kShared = {QStringLiteral("status"), QStringLiteral("group_name"),
                                    QStringLiteral("country_name"), QStringLiteral("micImage")};

inline QString distinct(const QString& text, int copy) {
    if (text.isEmpty())
        return text;
    if (text.startsWith(QLatin1Char('{'))) // JSON text stays JSON
        return QStringLiteral("{\"copy\":%1,").arg(copy) + text.mid(1);
    return text + QString::number(copy);
}

/// The reply with its client records repeated `times` times, each copy with its own ids and
/// texts, so that nothing is shared that a real reply would not share. Copy 0 is the fixture's
/// own records; `firstCopy` > 0 gives a reply of other users.
inline amf::Value scaledRoomSwitch(const amf::Value& reply, int times, int firstCopy = 0) {
    amf::MemberList top;
    for (const auto& [name, value] : reply.members()) {
        if (name != QLatin1String("clientsOnline")) {
            top.append({name, value});
            continue;
        }
        amf::ValueList clients;
        for (int t = firstCopy; t < firstCopy + times; ++t) {
            for (const amf::Value& c : value.list()) {
                amf::MemberList m;
                for (const auto& [field, v] : c.members()) {
                    if (field == QLatin1String("id"))
                        m.append({field, amf::Value::number(v.toVariant().toDouble() + t * 100000)});
                    else if (t > 0 && v.isString() && !kShared.contains(field))
                        m.append({field, amf::Value::string(distinct(v.toVariant().toString(), t))});
                    else
                        m.append({field, v});
                }
                clients.append(amf::Value::object(m));
            }
        }
        top.append({name, amf::Value::array(clients)});
    }
    return amf::Value::object(top);
}

} // namespace brivo::bench
