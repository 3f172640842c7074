/*
 * Runs the home screen: it owns the chat, room, user list and settings views, and switches between
 * the "normal" and "privateChat" states. User selection, private messages and voice invitations
 * arrive as signals or server events. A selection or an invitation leads to openPrivateChat, while
 * a message only adds to the unread list unless its conversation is on screen. The hosted private
 * view is made on first need and then kept, also across endSession. The partner is set in
 * PrivateChatClientsManager before the view is made or shown.
 */
#include "views/Home.h"

#include "chat/client/events/ServerEvent.h"
#include "chat/client/managers/BlockedManager.h"
#include "chat/client/managers/LoginManager.h"
#include "chat/client/managers/PrivateChatClientsManager.h"
#include "chat/client/managers/ServerEventsManager.h"
#include "chat/client/models/ChatClient.h"
#include "util/VariantUtil.h"
#include "views/main/ChatView.h"
#include "views/main/PrivateChatView.h"
#include "views/main/PrivateChatWindowsManager.h"
#include "views/main/RoomsView.h"
#include "views/main/SettingsTab.h"
#include "views/support/ConnectionBanner.h"
#include "views/users/UserLists.h"
#include "views/users/UserSelectedEvent.h"

#include <algorithm>

namespace brivo {

Home::Home(QObject* parent)
    : QObject(parent)
    , m_chat(new ChatView(this))
    , m_connectionBanner(new ConnectionBanner(this))
    , m_rooms(new RoomsView(this))
    , m_userList(new UserListView(this))
    , m_buddies(new BuddyListView(this))
    , m_blocked(new BlockListView(this))
    , m_avatars(new AvatarsView(this))
    , m_settingsTab(new SettingsTab(this)) {
    connect(UserSelectedEvent::hub(), &UserSelectedEvent::userSelected, this, &Home::onUserSelected);
    connect(m_rooms, &RoomsView::roomSwitched, this, [this] { setSettingsSelectorIndex(0); });
    auto* events = ServerEventsManager::getInstance();
    events->subscribe(ServerEvent::MESSAGE_PRIVATE, this, &Home::onPrivateMessage);
    events->subscribe(ServerEvent::INVITE_PRIVATEVOICE, this, &Home::onPrivateVoice);
    // Closing a separate window leaves the home screen as it is; only its own view returns it.
    connect(PrivateChatWindowsManager::getInstance(), &PrivateChatWindowsManager::close, this,
            [this](PrivateChatView* view) {
                if (view == m_private)
                    closePrivateChat();
            });
}

void Home::setState(const QString& state) {
    // Set before the early return, so the flag follows the requested state on every call.
    m_newPrivateAllowed = state == QLatin1String("normal");
    if (state == m_state)
        return;
    m_state = state;
    if (state == QLatin1String("privateChat")) {
        // The view may already exist without having been on screen, since onPrivateMessage makes
        // it without changing the state; then it only needs to be shown.
        if (!m_private)
            createPrivateNavigator();
        else
            m_private->shown();
    }
    emit currentStateChanged();
}

// Leaves the state alone, so a view made here stays hidden until setState enters "privateChat".
void Home::createPrivateNavigator() {
    m_private = new PrivateChatView(this);
    m_private->create();
    emit privateNavigatorChanged();
}

void Home::setImageBannerSource(const QString& source) {
    if (source == m_banner)
        return;
    m_banner = source;
    emit imageBannerSourceChanged();
}

// Signals only a real change, so resetting to index 0 after a room switch or at the session's end
// is silent when it is already 0.
void Home::setSettingsSelectorIndex(int index) {
    if (index == m_settingsIndex)
        return;
    m_settingsIndex = index;
    emit settingsSelectorIndexChanged();
}

void Home::addMessage(const QString& text) {
    m_chat->addMessage(text);
}

void Home::receiveMessage(const QString& author, const QString& text) {
    m_chat->receiveMessage(author, text);
}

void Home::logout() {
    // The shell ends the session on screen and logs out; alone, the screen logs out itself.
    emit logoutRequested();
    // Directly connected slots have run by the time emit returns, so this check sees whether a
    // listener has already logged out and avoids a second logout.
    if (LoginManager::getInstance()->isLogged())
        LoginManager::getInstance()->logout();
}

// Ends the conversations first, then clears what the screen remembers of them, signalling only the
// values that change. m_private is kept for the next session.
void Home::endSession() {
    if (m_private)
        m_private->endSession();
    PrivateChatWindowsManager::getInstance()->closeAll();
    PrivateChatClientsManager::getInstance()->endSession();
    m_chat->endSession();
    setState(QStringLiteral("normal"));
    if (!m_title.isEmpty()) {
        m_title.clear();
        emit privateChatTitleChanged();
    }
    // 0 stands for no selected user; without this reset, choosing the same user in the next
    // session would not emit userChanged.
    if (m_user != 0) {
        m_user = 0;
        emit userChanged();
    }
    setSettingsSelectorIndex(0);
    if (!m_unread.isEmpty()) {
        m_unread.clear();
        emit unreadPrivateChanged();
    }
}

// Changes only the state: partner, title and unread list stay. Later messages from the same
// partner count as unread, because the conversation is no longer on screen.
void Home::closePrivateChat() {
    setState(QStringLiteral("normal"));
}

void Home::openPrivateChat(const QSharedPointer<ChatClient>& client) {
    if (!client)
        return;
    // The partner has to be in place before setState, which may make the view.
    PrivateChatClientsManager::getInstance()->setPrivateChatRemoteClient(client);
    setState(QStringLiteral("privateChat"));
    markRead(client->id());
    const QString title = QStringLiteral("Private chat with ") + client->nicknameCensored();
    // Entering the state has made the view if there was none, so m_private can be used here. The
    // view gets its title each time, the signal only a changed one.
    m_private->setTitle(title);
    if (title != m_title) {
        m_title = title;
        emit privateChatTitleChanged();
    }
}

void Home::onUserSelected(qint32 userID) {
    const auto client = ChatClient::getById(userID);
    // The own row opens no conversation with oneself.
    if (!client || client->isLocal())
        return;
    if (userID != m_user) {
        m_user = userID;
        emit userChanged();
    }
    // Runs for an unchanged user too, so that selecting the same row again reopens a closed
    // conversation.
    openPrivateChat(client);
}

void Home::onPrivateMessage(ServerEvent& e) {
    const auto sender = e.senderChatClient();
    if (!sender)
        return;
    // The hosted view is made at once, hidden, with the writer as its partner, so that it keeps
    // this message and the ones after it until the notice is tapped.
    auto* clients = PrivateChatClientsManager::getInstance();
    // With no view yet, the message is handed to the manager before the view is made. An existing
    // view gets the writer as partner only if it has none, so a message never replaces the partner
    // of an open conversation.
    if (!m_private) {
        clients->firstMessage(sender, VariantUtil::toString(e.body()));
        clients->setPrivateChatRemoteClient(sender);
        createPrivateNavigator();
    } else if (!m_private->clientTo()) {
        clients->setPrivateChatRemoteClient(sender);
    }
    if (m_state == QLatin1String("privateChat") && m_private->clientTo() == sender)
        return; // read where it arrived
    // m_unread holds one entry per writer, the latest last. With A at 2 and B at 1, another
    // message from A takes A's entry out and appends it with 3, giving B 1, A 3. The notice then
    // counts 4 messages and names A.
    auto it = std::find_if(m_unread.begin(), m_unread.end(),
                           [id = sender->id()](const Unread& u) { return u.clientId == id; });
    int count = 1;
    if (it != m_unread.end()) {
        // The old count is read before erase, which makes the iterator invalid.
        count += it->count;
        m_unread.erase(it);
    }
    m_unread.append({sender->id(), count});
    emit unreadPrivateChanged();
}

int Home::unreadPrivate() const {
    int n = 0;
    for (const Unread& u : m_unread)
        n += u.count;
    return n;
}

QString Home::privateNotice() const {
    if (m_unread.isEmpty())
        return {};
    const auto latest = ChatClient::getById(m_unread.last().clientId);
    const QString name = latest ? latest->nicknameCensored() : QString();
    const int count = unreadPrivate();
    // More than one entry means several writers, so the total is shown with the latest name. With
    // one entry, only the count decides between plural and singular. The name is filled in after
    // the count, so a "%1" in a nickname stays as typed.
    if (m_unread.size() > 1)
        return tr("%1 new private messages, the latest from %2").arg(count).arg(name);
    if (count > 1)
        return tr("%1 new private messages from %2").arg(count).arg(name);
    return tr("New private message from %1").arg(name);
}

// Opens one conversation per call, the latest writer's; openPrivateChat removes that entry through
// markRead, so the next call goes on to the writer before. Entries whose client is no longer found
// are dropped on the way, and the loop ends at the first one found or at an empty list.
void Home::openUnreadPrivate() {
    while (!m_unread.isEmpty()) {
        if (const auto client = ChatClient::getById(m_unread.last().clientId)) {
            openPrivateChat(client);
            return;
        }
        m_unread.removeLast(); // the writer has gone
        emit unreadPrivateChanged();
    }
}

void Home::markRead(qint32 clientId) {
    const auto n = m_unread.removeIf([clientId](const Unread& u) { return u.clientId == clientId; });
    // Opening a conversation with nothing unread removes no entry and so sends no signal.
    if (n > 0)
        emit unreadPrivateChanged();
}

void Home::onPrivateVoice(ServerEvent& e) {
    const auto sender = e.senderChatClient();
    if (!sender || BlockedManager::getInstance()->isBlocked(sender))
        return;
    // Before the first view exists, the invitation is left with the manager, ahead of
    // openPrivateChat making the view.
    if (!m_private)
        PrivateChatClientsManager::getInstance()->setPrivateCall(e);
    // A started call is not taken over by another caller.
    if (m_private && m_private->callStarted() && m_private->clientTo() != sender)
        return;
    openPrivateChat(sender);
}

} // namespace brivo
