#pragma once

#include "util/Singleton.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

namespace brivo {

class ChatClient;
class VideoView;

/// The video views on screen, one per title. A view is registered with addNewVideo, which has the
/// shell show it ("newVideo"); whoever wants a view closed raises "removeVideo" through
/// requestRemoveVideo, and the shell takes it off the screen and calls removeVideo.
class RemoteVideoManager : public QObject, public Singleton<RemoteVideoManager> {
    Q_OBJECT
public:
    /// Registers the view under its title and raises newVideo; a second view under a title
    /// already registered is refused (and deleted when nobody else owns it).
    Q_INVOKABLE bool addNewVideo(brivo::VideoView* view);
    Q_INVOKABLE brivo::VideoView* getVideo(const QString& title) const;
    /// Watching a remote user's webcam: he is told ("notification.user.startwatchvideo"), and
    /// when this client plays his public stream a view of it opens under his nickname. False
    /// when there is no stream to show.
    bool watchWebcam(const QSharedPointer<ChatClient>& remote);
    /// Forgets the view under the title, if any; raises nothing. A view of another user's webcam
    /// tells him that he is watched no more.
    Q_INVOKABLE void removeVideo(const QString& title);
    /// Raises removeVideo (the close controls, the webcam switch going off).
    Q_INVOKABLE void requestRemoveVideo(const QString& title) { emit removeVideoRequested(title); }
    /// Closes every view (the session ended): the shell takes each off the screen.
    void closeAll();
    /// The titles of the views registered now.
    QStringList titles() const;

signals:
    void newVideo(const QString& videoName);
    /// The "removeVideo" event: the view of that title is to be closed.
    void removeVideoRequested(const QString& videoName);

private:
    friend class Singleton<RemoteVideoManager>;
    RemoteVideoManager() = default;
    QHash<QString, QPointer<VideoView>> m_views;
    bool m_closingAll = false;
};

} // namespace brivo
