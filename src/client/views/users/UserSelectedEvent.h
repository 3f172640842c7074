#pragma once

#include <QObject>

namespace brivo {

/// "userSelected": a user was chosen in a list. Rows and list screens raise it through the one
/// hub; the home screen observes the hub, as it would observe its user-lists container.
class UserSelectedEvent : public QObject {
    Q_OBJECT
public:
    static inline const QString USER_SELECTED = QStringLiteral("userSelected");

    static UserSelectedEvent* hub();
    /// Raises the event with the chosen user's client id.
    static void raise(qint32 userID) { emit hub()->userSelected(userID); }

signals:
    void userSelected(qint32 userID);

private:
    UserSelectedEvent() = default;
};

} // namespace brivo
