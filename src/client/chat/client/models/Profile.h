#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace brivo {

/// The saved profile record: the ten keys the "profile" JSON of a client record carries.
class Profile {
public:
    /// Empty: integers 0, texts and date none.
    Profile() = default;
    /// Copies the ten fields by name from a keyed object (wrong types read as the defaults);
    /// "moodSetTime" is rebuilt as a date.
    explicit Profile(const QVariantMap& object);

    /// JSON text with the ten field names as keys; a field without a value is written as null.
    QString toJson() const;
    QVariantMap toMap() const;

    qint32 gender = 0;
    QString country;
    QString city;
    QString maritalStatus;
    QString aboutMe;
    qint32 yearBirth = 0;
    qint32 avatarType = 0;
    QString avatarUrl;
    QString setMood;
    QDateTime moodSetTime;
};

} // namespace brivo
