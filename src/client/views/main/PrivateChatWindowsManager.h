#pragma once

#include "util/Singleton.h"
#include <QHash>

#include <QObject>
#include <QPointF>
#include <QSharedPointer>
#include <QSizeF>
#include <functional>

namespace brivo {

class ChatClient;
class PrivateChatView;

/// Separate conversation windows, one per partner, placed at random over the main screen; also
/// the object on which a private chat view raises "close".
class PrivateChatWindowsManager : public QObject, public Singleton<PrivateChatWindowsManager> {
    Q_OBJECT
public:
    /// Opens a window for the partner and returns its view; null without a client or when one is
    /// open for that id already (it stays untouched).
    PrivateChatView* startConversation(const QSharedPointer<ChatClient>& client);
    Q_INVOKABLE brivo::PrivateChatView* startConversation(qint32 clientId);
    /// Takes the window of that client's id off the screen and out of the table.
    void closeConversation(const QSharedPointer<ChatClient>& client);
    /// The session ended: every window's call ends and the window is taken off.
    void closeAll();
    PrivateChatView* window(qint32 clientId) const { return m_windows.value(clientId); }
    int windowCount() const { return int(m_windows.size()); }
    /// Where the window opened: a random point that keeps it on the main screen.
    QPointF windowPosition(const PrivateChatView* view) const { return m_positions.value(view); }

    /// The main screen's size (set by the shell) and a window's size.
    Q_INVOKABLE void setMainScreenSize(const QSizeF& size) { m_screen = size; }
    void setWindowSize(const QSizeF& size) { m_window = size; }
    /// Replaces the random numbers in [0, 1) (tests).
    void setRandom(std::function<double()> random) { m_random = std::move(random); }

signals:
    /// "close": a private chat view was closed by the user (the view that was).
    void close(brivo::PrivateChatView* view);
    /// A window was opened (the screen shows it as a pop-up) or taken off.
    void windowOpened(brivo::PrivateChatView* view, qreal x, qreal y);
    void windowClosed(brivo::PrivateChatView* view);

private:
    friend class Singleton<PrivateChatWindowsManager>;
    PrivateChatWindowsManager() = default;

    QHash<qint32, PrivateChatView*> m_windows;
    QHash<const PrivateChatView*, QPointF> m_positions;
    QSizeF m_screen{800, 600};
    QSizeF m_window{360, 480};
    std::function<double()> m_random;
};

} // namespace brivo
