#include "chat/client/managers/RemoteVideoManager.h"
#include "views/support/VideoView.h"

namespace brivo {

bool RemoteVideoManager::addNewVideo(VideoView* view) {
    if (!view)
        return false;
    const QString title = view->title();
    // A view destroyed elsewhere leaves a null pointer here, so its title counts as free again.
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
    for (const QString& title : m_views.keys())
        emit removeVideoRequested(title);
    // Without a shell to answer (or one that did not), they go all the same.
    for (const QString& title : m_views.keys())
        removeVideo(title);
}

void RemoteVideoManager::removeVideo(const QString& title) {
    QPointer<VideoView> view = m_views.take(title);
    // A view with another parent is only forgotten.
    if (view && view->parent() == this)
        view->deleteLater();
}

} // namespace brivo
