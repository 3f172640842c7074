#pragma once

#include "util/Singleton.h"

#include <QObject>
#include <QSet>

namespace brivo {

class ServerEvent;

/// Who is watching the local user's webcam now: a user starts with
/// "notification.user.startwatchvideo" and stops with "notification.user.stopwatchvideo", or by
/// leaving the room or the chat. The user rows show the eye mark from here, so a recycled row shows
/// the mark of the user it holds now.
class WebcamWatchers : public QObject, public Singleton<WebcamWatchers> {
    Q_OBJECT
public:
    bool isWatching(qint32 clientId) const { return m_watchers.contains(clientId); }

signals:
    void watchersChanged(qint32 clientId);

private:
    friend class Singleton<WebcamWatchers>;
    WebcamWatchers();
    void set(qint32 clientId, bool watching);

    QSet<qint32> m_watchers;
};

} // namespace brivo
