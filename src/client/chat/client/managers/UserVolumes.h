#pragma once

#include "util/Singleton.h"

#include <QObject>
#include <QString>

namespace brivo {

/// Each remote user's own playback volume, 0 to 200 %, kept in "tesk_chat" under the user's id so
/// that it outlasts the session. The incoming streams of that user follow it.
class UserVolumes : public QObject, public Singleton<UserVolumes> {
    Q_OBJECT
public:
    static constexpr int kDefaultPercent = 100;
    static constexpr int kMaxPercent = 200;

    /// The stored volume, or 100 % for a user never set (or a stored value that is not a number).
    int percent(qint32 clientId) const;
    /// Clamped to 0..200 and written to disk at once; 100 % removes the key.
    void setPercent(qint32 clientId, int percent);
    /// The player's gain for that user, 0.0 to 2.0.
    double gain(qint32 clientId) const { return percent(clientId) / 100.0; }
    static QString key(qint32 clientId);

signals:
    void volumeChanged(qint32 clientId, int percent);

private:
    friend class Singleton<UserVolumes>;
    UserVolumes() = default;
};

} // namespace brivo
