#pragma once

#include "util/Singleton.h"

#include <QObject>
#include <QString>

namespace brivo {

/// Two process-wide values of the text chat: the current login name and the local gag flag.
class Globals : public QObject, public Singleton<Globals> {
    Q_OBJECT
    Q_PROPERTY(QString user READ user WRITE setUser NOTIFY userChanged)
    Q_PROPERTY(bool bGagged READ bGagged WRITE setBGagged NOTIFY bGaggedChanged)
public:
    QString user() const { return m_user; }
    void setUser(const QString& user);
    bool bGagged() const { return m_bGagged; }
    void setBGagged(bool gagged);

signals:
    void userChanged();
    void bGaggedChanged();

private:
    friend class Singleton<Globals>;
    Globals() = default;
    QString m_user;
    bool m_bGagged = false;
};

} // namespace brivo
