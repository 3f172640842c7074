#include "BrivoApp.h"

#include "chat/client/managers/Red5CommandNetConnectionManager.h"
#include "rtmp/Transport.h"

#include "BrivoAppStartup.h"
#include "chat/client/Globals.h"
#include "chat/client/LocalCache.h"
#include "chat/client/LocalPreferenceStore.h"
#include "chat/client/Options.h"
#include "chat/client/SoundType.h"
#include "chat/client/events/ServerEvent.h"
#include "chat/client/managers/BlockedManager.h"
#include "chat/client/managers/BuddiesManager.h"
#include "chat/client/managers/GroupsManager.h"
#include "chat/client/managers/LoginManager.h"
#include "chat/client/managers/MediaManager.h"
#include "chat/client/managers/MicrophoneManager.h"
#include "chat/client/managers/RoomsManager.h"
#include "chat/client/managers/SmiliesManager.h"
#include "chat/client/managers/SoundsManager.h"
#include "chat/client/models/ChatClient.h"
#include "chat/client/models/ChatRoom.h"
#include "chat/client/service/red5/ChatClientRed5Service.h"
#include "chat/client/service/red5/ChatRoomsRed5Service.h"
#include "mediastream/managers/MediaStreamManager.h"
#include "util/DateUtil.h"
#include "util/VariantUtil.h"
#include "views/Home.h"
#include "views/Login.h"
#include "views/ViewsLog.h"
#include "views/main/ChatView.h"
#include "views/renderers/OnlineUserMicrophone.h"
#include "views/support/GlobalMessageHolder.h"
#include "views/support/GlobalMessageView.h"
#include "views/support/RemoteVideoManager.h"

namespace brivo {

BrivoApp::BrivoApp()
    : m_login(new Login(this))
    , m_startup(new BrivoAppStartup(this)) {
    auto* login = LoginManager::getInstance();
    connect(login, &LoginManager::loginEventLoginSuccess, this, &BrivoApp::onLoginSuccess);
    connect(login, &LoginManager::loginEventLoginFailed, this, &BrivoApp::onLoginFailed);
    connect(login, &LoginManager::logoutSuccess, this, &BrivoApp::onLogoutSuccess);
    // After every later switch the streams follow the new room's members.
    connect(RoomsManager::getInstance(), &RoomsManager::roomSwitched, this, [] {
        if (const auto room = RoomsManager::getInstance()->currentRoom())
            MediaStreamManager::getInstance()->setChatClients(room->chatClients());
    });
    connect(m_startup, &BrivoAppStartup::sessionServerEvent, this, &BrivoApp::onSessionEvent);
    connect(m_startup, &BrivoAppStartup::imageBannerSourceChanged, this,
            [this] { m_login->setImageBannerSource(m_startup->imageBannerSource()); });
    connect(m_startup, &BrivoAppStartup::startupSettingsReceived, this,
            [this] { m_login->setNumUsersOnline(int(m_startup->startupOnlineUsers().size())); });
    // A server whose certificate does not verify is named on the login form, and stays named
    // until a connection succeeds.
    auto* connections = Red5CommandNetConnectionManager::getInstance();
    connect(connections, &Red5CommandNetConnectionManager::securityFailureChanged, this, [this, connections] {
        const QString failure = connections->securityFailure();
        if (!failure.isEmpty())
            m_login->setSessionNotice(failure);
        else if (rtmp::Transport::isTlsFailure(m_login->sessionNotice()))
            m_login->setSessionNotice({});
    });
}

void BrivoApp::start() {
    if (m_started)
        return;
    m_started = true;
    m_startup->start(this, [] { MediaStreamManager::getInstance()->initialize(); });
}

void BrivoApp::setState(const QString& state) {
    if (state == m_state)
        return;
    m_state = state;
    emit currentStateChanged();
}

void BrivoApp::ensureHome() {
    if (m_home)
        return;
    m_home = new Home(this);
    // The logout's answer may never come from a server that is gone: the screen ends now.
    connect(m_home, &Home::logoutRequested, this, [this] {
        endSession();
        showLoginForm();
    });
    m_home->setImageBannerSource(m_startup->imageBannerSource());
    emit homeChanged();
}

void BrivoApp::showLoginForm() {
    setState(QStringLiteral("login"));
    m_login->setCurrentState(m_login->guest() ? QStringLiteral("guest") : QStringLiteral("home"));
}

// Login events ----------------------------------------------------------------------------------

void BrivoApp::onLoginSuccess(const LoginEvent& event) {
    m_startup->setBanned(false); // let in: whatever ban there was is over
    sessionStart(VariantUtil::toMap(event.initialData));
}

void BrivoApp::onLoginFailed(const QString& message) {
    // Also a refused silent login after a lost connection: that session is gone, and all of it
    // ends as any other end of a session.
    endSession();
    setState(QStringLiteral("login"));
    // A ban's end comes as an ISO time: said in local words.
    m_login->setErrorMessage(DateUtil::withLocalTimes(message));
    m_login->setCurrentState(QStringLiteral("error"));
}

void BrivoApp::onLogoutSuccess() {
    endSession();
    showLoginForm();
}

void BrivoApp::endSession() {
    if (!m_inSession)
        return;
    m_inSession = false;
    qCInfo(lcBrivoApp) << "session end";
    auto* loginManager = LoginManager::getInstance();
    // Whatever was asked in this session is dropped when its answer lands.
    loginManager->endSession();
    // Calls first, while the session can still tell the partners that they end.
    if (m_home)
        m_home->endSession(); // with the private views and windows
    MediaStreamManager::getInstance()->endSession();
    RemoteVideoManager::getInstance()->closeAll();
    if (loginManager->isLogged())
        loginManager->logout();
    // Nothing of this session may show or carry over into the next user's: not the lists, the
    // room (a next login would be put back into it), the rights, the password.
    if (const auto room = RoomsManager::getInstance()->currentRoom())
        room->setChatClients({});
    RoomsManager::getInstance()->endSession();
    BuddiesManager::getInstance()->setBuddies({});
    BlockedManager::getInstance()->setBlocked({});
    auto* options = Options::getInstance();
    options->setActivePermissions({});
    options->setIsMuted(false);
    options->setAccessToken({});
    options->setUserId(0);
    Globals::getInstance()->setBGagged(false);
    LocalCache::getInstance()->reset();
    m_login->clearForNextLogin();
}

// Session start ---------------------------------------------------------------------------------

qint32 BrivoApp::chooseStartupRoom(qint32 startupRoomId) {
    const auto requested = ChatRoom::getById(startupRoomId);
    // A maximum of 0 is no limit (as the server and the room caption read it), never full.
    auto exactlyFull = [](const ChatRoom& r) {
        return r.maxUsers() > 0 && r.clientsCount() == r.maxUsers();
    };
    // A room the list does not hold cannot be entered; it is passed over like a full one.
    if (requested && !exactlyFull(*requested))
        return startupRoomId;
    QList<QSharedPointer<ChatRoom>> rooms = RoomsManager::getInstance()->roomList();
    std::stable_sort(rooms.begin(), rooms.end(), [](const auto& a, const auto& b) {
        return VariantUtil::toInt(a->record().value("room_index")) <
               VariantUtil::toInt(b->record().value("room_index"));
    });
    for (const auto& room : rooms) {
        if (room->id() != startupRoomId && !exactlyFull(*room))
            return room->id();
    }
    return 0;
}

void BrivoApp::sessionStart(const QVariantMap& data) {
    ensureHome();
    m_inSession = true;
    const quint64 session = LoginManager::getInstance()->session();
    setState(QStringLiteral("home"));
    auto* options = Options::getInstance();
    options->setUserId(VariantUtil::toInt(data.value("localClientId")));
    OnlineUserMicrophone::setServerIcons(VariantUtil::toString(data.value("micOpenIconFilePath")),
                                         VariantUtil::toString(data.value("micCloseIconFilePath")),
                                         VariantUtil::toString(data.value("micSpeakIconFilePath")));
    auto* mics = MicrophoneManager::getInstance();
    mics->setMicOpenImagePath(VariantUtil::toString(data.value("micOpenIconFilePath")));
    mics->setMicCloseImagePath(VariantUtil::toString(data.value("micCloseIconFilePath")));
    mics->setMicSpeakImagePath(VariantUtil::toString(data.value("micSpeakIconFilePath")));
    SmiliesManager::getInstance()->setSmileys(VariantUtil::toList(data.value("smilies")));
    RoomsManager::getInstance()->setRooms(VariantUtil::toList(data.value("rooms")));
    GroupsManager::getInstance()->setGroups(VariantUtil::toList(data.value("groups")));
    BlockedManager::getInstance()->setBlocked(VariantUtil::toList(data.value("blocked")));
    BuddiesManager::getInstance()->setBuddies(VariantUtil::toList(data.value("buddies")));
    QMap<qint32, qint32> permissions = options->activePermissions();
    for (const QVariant& entry : VariantUtil::toList(data.value("activePermissions"))) {
        const QVariantMap e = VariantUtil::toMap(entry);
        permissions.insert(VariantUtil::toInt(e.value("group")), VariantUtil::toInt(e.value("permission")));
    }
    options->setActivePermissions(permissions);

    const qint32 roomId = chooseStartupRoom(VariantUtil::toInt(data.value("startupRoomId")));
    const auto room = ChatRoom::getById(roomId);
    ChatClientRed5Service(this, [this, roomId, session](const QVariant&) {
        if (!LoginManager::getInstance()->isCurrent(session))
            return; // that session has ended
        Options::getInstance()->setRelogin(false);
        MediaManager::getInstance()->closeAudioPublic();
        if (roomId == 0) {
            if (m_home)
                m_home->addMessage(QStringLiteral("No room can be entered now: every room is full."));
            return;
        }
        // After a reconnection the password of a room entered with one goes again.
        ChatRoomsRed5Service(this, [this, session](const QVariant& reply) {
            if (LoginManager::getInstance()->isCurrent(session))
                firstRoomReply(reply);
        }).switchRoom(roomId, RoomsManager::getInstance()->roomKey(roomId));
    }).registerChatClient();
    if (room)
        RoomsManager::getInstance()->setCurrentRoom(room);
}

void BrivoApp::firstRoomReply(const QVariant& reply) {
    const QVariantMap map = VariantUtil::toMap(reply);
    if (VariantUtil::isNone(reply) || map.isEmpty())
        return;
    const auto room = RoomsManager::getInstance()->currentRoom();
    // No room to fill (the session ended before the answer): nothing to show either.
    if (!room)
        return;
    room->setChatClients(VariantUtil::toList(map.value("clientsOnline")));
    if (m_home) {
        QString welcome = room->welcomeMessage();
        const qsizetype at = welcome.indexOf(QLatin1String("%username%"));
        if (at >= 0)
            welcome.replace(at, 10, m_login->username());
        m_home->chat()->showRoomEntry(room->id(), welcome, VariantUtil::toList(map.value("lastMessages")));
    } else {
        SoundsManager::getInstance()->playSound(SoundType::WELCOME_MESSAGE);
    }
    MediaStreamManager::getInstance()->setChatClients(room->chatClients());
    RoomsManager::getInstance()->raiseFirstRoom();
    emit firstRoomEntered();
}

// Session events --------------------------------------------------------------------------------

void BrivoApp::onSessionEvent(ServerEvent* event) {
    if (!event)
        return;
    const QString type = event->type();
    if (type == ServerEvent::NOTIFICATION_USER_KICKED || type == ServerEvent::NOTIFICATION_USER_DELETED ||
        type == ServerEvent::NOTIFICATION_USER_LOGGED_OUT)
        forcedExit(*event);
    else if (type == ServerEvent::NOTIFICATION_USER_BANNED)
        ban(*event);
    else if (type == ServerEvent::MESSAGE_GLOBAL_PRIVATE)
        globalMessage(*event);
}

void BrivoApp::forcedExit(ServerEvent& event) {
    if (event.bodyAsId() != Options::getInstance()->userId() || event.bodyAsId() == 0)
        return;
    // The notice the room just showed goes with the user to the login form.
    QString why = m_home ? m_home->chat()->textAreaChat()->lastNoticeText() : QString();
    if (why.isEmpty())
        why = tr("Your session was ended by the chat.");
    setState(QStringLiteral("login"));
    endSession();
    m_login->setSessionNotice(why);
    // The server has usually ended the session already and refuses the logout, so no reply may
    // come: the login form is offered now rather than leaving the "logging in" notice up.
    showLoginForm();
}

void BrivoApp::ban(ServerEvent& event) {
    const QVariantMap body = VariantUtil::toMap(event.body());
    const qint32 clientId = VariantUtil::toInt(body.value("clientId"));
    if (clientId == 0 || clientId != Options::getInstance()->userId())
        return;
    m_startup->setBanned(true, VariantUtil::toDateTime(body.value("until")));
    auto* store = LocalPreferenceStore::getStore(LocalPreferenceStore::BAN_INFO);
    store->setValue(QStringLiteral("ban_token"), body.value("token"));
    if (!store->flush())
        qCWarning(lcBrivoApp) << "the ban could not be stored";
    event.setBody(clientId);
    forcedExit(event);
}

void BrivoApp::globalMessage(ServerEvent& event) {
    if (m_state != QLatin1String("adminMessage"))
        m_stateBeforeMessage = m_state;
    auto* holder = GlobalMessageHolder::getInstance();
    if (!m_backSubscribed) {
        m_backSubscribed = true;
        connect(holder, &GlobalMessageHolder::back, this, [this] { setState(m_stateBeforeMessage); });
    }
    const QVariantMap body = VariantUtil::toMap(event.body());
    holder->setGlobalUser(VariantUtil::toString(body.value("nickname")));
    holder->setGlobalMessage(VariantUtil::toString(body.value("message")));
    // The view takes the holder's values when it is created or shown again.
    if (!m_globalMessageView) {
        m_globalMessageView = new GlobalMessageView(this);
        emit globalMessageViewChanged();
    } else {
        // Shown again, or a further message while shown: either way the user sees it.
        m_globalMessageView->shown();
    }
    setState(QStringLiteral("adminMessage"));
}

} // namespace brivo
