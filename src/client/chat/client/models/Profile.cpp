/*
 * Converts a profile between a keyed map and typed fields, and writes it out as JSON. A null
 * string stands for a field without a value, and the helpers keep it distinct from an empty one in
 * both directions.
 */
#include "chat/client/models/Profile.h"

#include "util/DateUtil.h"
#include "util/VariantUtil.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace brivo {

namespace {
// Anything but a string, a missing key included, becomes a null string. So an absent "city" is
// written back as null, while an empty "city" stays an empty text.
QString text(const QVariantMap& o, const char* key) {
    const QVariant v = o.value(QLatin1String(key));
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}
QVariant textOrNull(const QString& s) {
    return s.isNull() ? QVariant::fromValue(nullptr) : QVariant(s);
}
// JSON carries the date as ISO text; AMF as a date or a date record.
QDateTime moodTime(const QVariant& v) {
    // Text that does not parse gives an invalid date, which is still handed to getDate().
    if (v.typeId() == QMetaType::QString)
        return DateUtil::getDate(QDateTime::fromString(v.toString(), Qt::ISODateWithMs));
    return DateUtil::getDate(v);
}
} // namespace

Profile::Profile(const QVariantMap& o)
    : gender(VariantUtil::toInt(o.value(QStringLiteral("gender"))))
    , country(text(o, "country"))
    , city(text(o, "city"))
    , maritalStatus(text(o, "maritalStatus"))
    , aboutMe(text(o, "aboutMe"))
    , yearBirth(VariantUtil::toInt(o.value(QStringLiteral("yearBirth"))))
    , avatarType(VariantUtil::toInt(o.value(QStringLiteral("avatarType"))))
    , avatarUrl(text(o, "avatarUrl"))
    , setMood(text(o, "setMood"))
    , moodSetTime(moodTime(o.value(QStringLiteral("moodSetTime")))) {}

QVariantMap Profile::toMap() const {
    QVariantMap m;
    m.insert(QStringLiteral("gender"), gender);
    m.insert(QStringLiteral("country"), textOrNull(country));
    m.insert(QStringLiteral("city"), textOrNull(city));
    m.insert(QStringLiteral("maritalStatus"), textOrNull(maritalStatus));
    m.insert(QStringLiteral("aboutMe"), textOrNull(aboutMe));
    m.insert(QStringLiteral("yearBirth"), yearBirth);
    m.insert(QStringLiteral("avatarType"), avatarType);
    m.insert(QStringLiteral("avatarUrl"), textOrNull(avatarUrl));
    m.insert(QStringLiteral("setMood"), textOrNull(setMood));
    // Written in UTC with milliseconds, the format moodTime() parses: 14:00 at two hours east of
    // UTC becomes 12:00:00.000Z. An invalid date is written as null.
    m.insert(QStringLiteral("moodSetTime"), moodSetTime.isValid()
                                                ? QVariant(moodSetTime.toUTC().toString(Qt::ISODateWithMs))
                                                : QVariant::fromValue(nullptr));
    return m;
}

// The null pointer variants from toMap() turn into JSON null here, so all ten keys are present
// even for an empty profile.
QString Profile::toJson() const {
    return QString::fromUtf8(
        QJsonDocument(QJsonObject::fromVariantMap(toMap())).toJson(QJsonDocument::Compact));
}

} // namespace brivo
