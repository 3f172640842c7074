/*
 * Converts between status info objects and NetStatus, and picks the info object out of a reply's
 * values.
 */
#include "NetStatus.h"

namespace brivo::rtmp {

NetStatus NetStatus::fromInfo(const amf::Value& info) {
    NetStatus s;
    // The whole object is kept, so members beyond these three stay available.
    s.info = info;
    s.level = info.member(QStringLiteral("level")).toString();
    s.code = info.member(QStringLiteral("code")).toString();
    s.description = info.member(QStringLiteral("description")).toString();
    return s;
}

NetStatus NetStatus::make(const QString& level, const QString& code, const QString& description) {
    amf::MemberList members{{QStringLiteral("level"), amf::Value::string(level)},
                            {QStringLiteral("code"), amf::Value::string(code)}};
    if (!description.isEmpty())
        members.append({QStringLiteral("description"), amf::Value::string(description)});
    // Going through fromInfo() keeps the fields and the info object in agreement.
    return fromInfo(amf::Value::object(members));
}

amf::Value findInfoObject(const amf::Value& commandObject, const amf::ValueList& args) {
    // Searched from the end: of two maps with a "code", the later wins. The command object is the
    // last resort.
    for (qsizetype i = args.size() - 1; i >= 0; --i) {
        if (args[i].isMap() && args[i].hasMember(QStringLiteral("code")))
            return args[i];
    }
    if (commandObject.isMap() && commandObject.hasMember(QStringLiteral("code")))
        return commandObject;
    return {};
}

} // namespace brivo::rtmp
