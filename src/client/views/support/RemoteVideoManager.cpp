#include "views/support/RemoteVideoManager.h"
#include "chat/client/Options.h"
#include "chat/client/models/ChatClient.h"
#include "chat/client/models/StreamControl.h"
#include "chat/client/service/red5/DataRed5Service.h"
#include "mediastream/streams/RemoteMediaNetStream.h"
#include "views/support/VideoView.h"

namespace brivo {

bool RemoteVideoManager::addNewVideo(VideoView* view) {
    if (!view)
        return false;
    const QString title = view->title();
    if (m_views.value(title)) {
        if (!view->parent())
            view->deleteLater();
        return false;
    }
    if (!view->parent())
        view->setParent(this); // the registry keeps views nobody else holds
    m_views.insert(title, view);
    emit newVideo(title);
    return true;
}

VideoView* RemoteVideoManager::getVideo(const QString& title) const {
    return m_views.value(title);
}

QStringList RemoteVideoManager::titles() const {
    QStringList out;
    for (auto it = m_views.cbegin(); it != m_views.cend(); ++it)
        if (it.value())
            out << it.key();
    return out;
}

void RemoteVideoManager::closeAll() {
    // The session is over: nobody is told that he is watched no more.
    m_closingAll = true;
    for (const QString& title : m_views.keys())
        emit removeVideoRequested(title);
    // Without a shell to answer (or one that did not), they go all the same.
    for (const QString& title : m_views.keys())
        removeVideo(title);
    m_closingAll = false;
}

bool RemoteVideoManager::watchWebcam(const QSharedPointer<ChatClient>& remote) {
    if (!remote)
        return false;
    DataRed5Service().notifyCameraWatchOn(remote->id());
    StreamControl* streams = StreamControl::instance();
    if (!streams || !streams->isPublicRemoteStreamCreated(remote))
        return false; // the notice went out; without a stream there is nothing to show
    auto* stream = dynamic_cast<RemoteMediaNetStream*>(streams->getPublicRemoteMediaStream(remote));
    if (!stream)
        return false;
    auto* view = new VideoView; // addNewVideo takes it, or deletes it when the title is shown
    view->setChatClient(remote);
    view->setNetStream(stream);
    view->setTitle(remote->nicknameCensored());
    addNewVideo(view);
    return true;
}

void RemoteVideoManager::removeVideo(const QString& title) {
    QPointer<VideoView> view = m_views.take(title);
    // The user whose webcam it showed learns that he is watched no more (his eye mark goes).
    if (!m_closingAll && view && view->chatClient() &&
        view->chatClient()->id() != Options::getInstance()->userId())
        DataRed5Service().notifyCameraWatchOff(view->chatClient()->id());
    if (view && view->parent() == this)
        view->deleteLater();
}

} // namespace brivo
