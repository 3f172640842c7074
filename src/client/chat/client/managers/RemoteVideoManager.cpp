/*
 * Keeps a table from title to guarded view pointer, in which the view's QObject parent decides who
 * deletes it.
 */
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

void RemoteVideoManager::removeVideo(const QString& title) {
    QPointer<VideoView> view = m_views.take(title);
    // A view with another parent is only forgotten.
    if (view && view->parent() == this)
        view->deleteLater();
}

} // namespace brivo
