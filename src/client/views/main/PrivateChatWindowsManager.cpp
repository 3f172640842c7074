/*
 * Holds the open conversation windows in a table keyed by the partner's id and tells the screen by
 * signal when one opens or closes. An entry and its position are removed before windowClosed is
 * emitted, and the view is deleted later, so receivers can still use the pointer during the
 * signal.
 */
#include "views/main/PrivateChatWindowsManager.h"

#include "chat/client/SoundType.h"
#include "chat/client/managers/SoundsManager.h"
#include "chat/client/models/ChatClient.h"
#include "views/main/PrivateChatView.h"

#include <QRandomGenerator>

namespace brivo {

PrivateChatView* PrivateChatWindowsManager::startConversation(qint32 clientId) {
    return startConversation(ChatClient::getById(clientId));
}

PrivateChatView* PrivateChatWindowsManager::startConversation(const QSharedPointer<ChatClient>& client) {
    if (!client || m_windows.contains(client->id()))
        return nullptr;
    auto* view = new PrivateChatView(client, this);
    view->setTitle(QStringLiteral("Private chat with ") + client->nicknameCensored());
    view->create();
    m_windows.insert(client->id(), view);
    SoundsManager::getInstance()->playSound(SoundType::PRIVATE_WINDOW_OPEN);
    auto random = [this] {
        return m_random ? m_random() : QRandomGenerator::global()->generateDouble();
    };
    // On an 800 by 600 screen with a 360 by 480 window, a random 0.5 gives x 220 and y 60. A
    // window larger than the screen is placed at 0.
    const qreal x = std::max<qreal>(0, random() * (m_screen.width() - m_window.width()));
    const qreal y = std::max<qreal>(0, random() * (m_screen.height() - m_window.height()));
    m_positions.insert(view, {x, y});
    emit windowOpened(view, x, y);
    return view;
}

void PrivateChatWindowsManager::closeConversation(const QSharedPointer<ChatClient>& client) {
    if (!client)
        return;
    PrivateChatView* view = m_windows.take(client->id());
    if (!view)
        return;
    m_positions.remove(view);
    emit windowClosed(view);
    view->deleteLater();
}

void PrivateChatWindowsManager::closeAll() {
    // values() returns a copy, so views may leave m_windows during the loop; the second loop takes
    // whatever remains.
    for (PrivateChatView* view : m_windows.values())
        view->endSession(); // which takes its window off
    for (const qint32 id : m_windows.keys()) {
        PrivateChatView* view = m_windows.take(id);
        m_positions.remove(view);
        emit windowClosed(view);
        view->deleteLater();
    }
}

} // namespace brivo
