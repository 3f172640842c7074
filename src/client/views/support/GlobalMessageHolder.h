#pragma once

#include "util/Singleton.h"

#include <QObject>
#include <QString>

namespace brivo {

/// Carries a global message (its sender and text) and a predefined phrase between the Parts that
/// produce and show them; "back" is raised by the global message view.
class GlobalMessageHolder : public QObject, public Singleton<GlobalMessageHolder> {
    Q_OBJECT
    Q_PROPERTY(QString globalUser READ globalUser WRITE setGlobalUser NOTIFY globalUserChanged)
    Q_PROPERTY(QString globalMessage READ globalMessage WRITE setGlobalMessage NOTIFY globalMessageChanged)
    Q_PROPERTY(
        QString predefinedMessage READ predefinedMessage WRITE setPredefinedMessage NOTIFY predefinedChanged)
public:
    static inline const QString PREDEFINED_CHANGED = QStringLiteral("predefinedChanged");

    QString globalUser() const { return m_globalUser; }
    void setGlobalUser(const QString& user);
    QString globalMessage() const { return m_globalMessage; }
    void setGlobalMessage(const QString& message);
    QString predefinedMessage() const { return m_predefinedMessage; }
    /// Raises predefinedChanged on every set, the same phrase again included.
    void setPredefinedMessage(const QString& message);

    /// The global message view's back button.
    Q_INVOKABLE void goBack() { emit back(); }

signals:
    void globalUserChanged();
    void globalMessageChanged();
    void predefinedChanged();
    void back();

private:
    friend class Singleton<GlobalMessageHolder>;
    GlobalMessageHolder() = default;
    QString m_globalUser;
    QString m_globalMessage;
    QString m_predefinedMessage;
};

} // namespace brivo
