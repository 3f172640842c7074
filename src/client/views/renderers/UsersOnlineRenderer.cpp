/*
 * Presents one client as a list row and carries out the taps on it. setData binds the client; from
 * then on its change signals run through onClientChanged to update(), which refreshes the avatar
 * and the cached local time before dataChanged makes bindings read the getters. Webcam marks and
 * volume arrive on separate signals from shared managers, which report on users in general, so the
 * handlers compare ids with the client shown now. Taps hand over to the services and managers,
 * using the client's id.
 */
#include "views/renderers/UsersOnlineRenderer.h"
#include "chat/client/models/StreamControl.h"
#include "mediastream/streams/RemoteMediaNetStream.h"
#include "views/support/RemoteVideoManager.h"
#include "views/support/VideoView.h"

#include "chat/client/ChatGroup.h"
#include "chat/client/ClientSettings.h"
#include "chat/client/Options.h"
#include "chat/client/WhoCan.h"
#include "chat/client/events/ServerEvent.h"
#include "chat/client/managers/BlockedManager.h"
#include "chat/client/managers/BuddiesManager.h"
#include "chat/client/managers/ServerEventsManager.h"
#include "chat/client/managers/UserVolumes.h"
#include "chat/client/managers/WebcamWatchers.h"
#include "chat/client/models/ChatClient.h"
#include "chat/client/models/SuperImage.h"
#include "chat/client/service/red5/ChatClientRed5Service.h"
#include "chat/client/service/red5/DataRed5Service.h"
#include "util/TimeSource.h"
#include "util/VariantUtil.h"
#include "views/users/UserSelectedEvent.h"

namespace brivo {

// These subscriptions are made once for the row and not per client, so setData need not touch
// them; each handler looks up m_client when it runs.
UsersOnlineRenderer::UsersOnlineRenderer(QObject* parent)
    : QObject(parent)
    , m_avatar(new SuperImage(this)) {
    auto* events = ServerEventsManager::getInstance();
    // The eye mark belongs to the user shown, not to the row: a recycled row shows the mark of the
    // user it holds now.
    connect(WebcamWatchers::getInstance(), &WebcamWatchers::watchersChanged, this, [this](qint32 clientId) {
        if (m_client && m_client->id() == clientId)
            emit marksChanged();
    });
    auto* options = Options::getInstance();
    // Both options decide the avatar size and which texts show, so a change takes the same path as
    // a change of the client.
    connect(options, &Options::showMoodStatusChanged, this, &UsersOnlineRenderer::onClientChanged);
    connect(options, &Options::showMoodStatusTimeChanged, this, &UsersOnlineRenderer::onClientChanged);
    events->subscribe(ServerEvent::NOTIFICATION_CAMERA_TURN_ON, this,
                      [this](ServerEvent& e) { onCamera(e, true); });
    events->subscribe(ServerEvent::NOTIFICATION_CAMERA_TURN_OFF, this,
                      [this](ServerEvent& e) { onCamera(e, false); });
    events->subscribe(ServerEvent::NOTIFICATION_USER_BANNED_VIDEO, this, &UsersOnlineRenderer::onBannedVideo);
    connect(UserVolumes::getInstance(), &UserVolumes::volumeChanged, this, [this](qint32 clientId) {
        if (m_client && m_client->id() == clientId)
            emit volumeChanged();
    });
}

int UsersOnlineRenderer::volume() const {
    // An empty row reports the default volume instead of failing.
    return m_client ? UserVolumes::getInstance()->percent(m_client->id()) : UserVolumes::kDefaultPercent;
}

void UsersOnlineRenderer::setVolume(int percent) {
    // Does nothing for an empty row or the local user. No signal is emitted here: the row's
    // volumeChanged follows the one from UserVolumes.
    if (volumeAdjustable())
        UserVolumes::getInstance()->setPercent(m_client->id(), percent);
}

QObject* UsersOnlineRenderer::chatClient() const {
    return m_client;
}

void UsersOnlineRenderer::setData(QObject* client) {
    auto* c = qobject_cast<ChatClient*>(client);
    if (!c)
        return;
    // The connections already exist, and making them again would run onClientChanged twice for
    // each change; only the avatar and the local time are refreshed.
    if (c == m_client) {
        update();
        return;
    }
    // Drops every connection from the old client to this row, or its changes would keep refreshing
    // a row that shows someone else.
    if (m_client)
        disconnect(m_client, nullptr, this, nullptr);
    m_client = c;
    // Every change of the client may show in the row: status, avatar, mood, local time, marks.
    using Change = void (ChatClient::*)();
    // One table and one loop suffice because these signals all take no arguments; a signal with
    // parameters does not fit the type and needs its own connect.
    static constexpr Change kChanges[] = {
        &ChatClient::recordChanged,
        &ChatClient::sortKeyChanged,
        &ChatClient::chatClientAvatarSmallChanged,
        &ChatClient::chatClientAvatarMediumChanged,
        &ChatClient::chatClientAvatarMedium2Changed,
        &ChatClient::chatClientVideoChanged,
        &ChatClient::chatClientSpeakChanged,
        &ChatClient::chatClientAudioChanged,
        &ChatClient::chatClientAllowAudio,
        &ChatClient::chatClientStatusChanged,
        &ChatClient::chatClientIsPausedChanged,
        &ChatClient::chatClientGroupChanged,
        &ChatClient::chatClientVisibilityChanged,
        &ChatClient::chatClientOnlineChanged,
        &ChatClient::groupAvatarSmallChange,
        &ChatClient::mediumAvatarUrlChanged,
        &ChatClient::profileInfoChanged,
        &ChatClient::groupBuddySmallChange,
        &ChatClient::groupBlockedSmallChange,
        &ChatClient::gagIgnoreCommandFromServer,
        &ChatClient::getTimezoneOffsetChanged,
        &ChatClient::farIdChanged,
        &ChatClient::settingsObjectChanged,
        &ChatClient::speakingChanged,
    };
    for (Change change : kChanges)
        connect(c, change, this, &UsersOnlineRenderer::onClientChanged);
    // Only the starting value comes from the client; later the camera and ban events move the
    // mark, as onClientChanged leaves m_webcam alone.
    m_webcam = c->video();
    emit marksChanged();
    // Must come before dataChanged, since localTime is read from a cached field that update()
    // fills.
    update();
    emit isLocalClientChanged();
    emit dataChanged();
    emit volumeChanged();
}

bool UsersOnlineRenderer::speaking() const {
    return m_client && m_client->speaking();
}

void UsersOnlineRenderer::onClientChanged() {
    update();
    emit dataChanged();
}

void UsersOnlineRenderer::setType(const QString& type) {
    if (type == m_type)
        return;
    m_type = type;
    emit typeChanged();
}

bool UsersOnlineRenderer::isLocalClient() const {
    // Compares ids, not pointers, so any client object with the local user's id counts as local.
    return m_client && m_client->id() == Options::getInstance()->userId();
}

int UsersOnlineRenderer::avatarSize() const {
    const auto* o = Options::getInstance();
    const int on = int(o->showMoodStatus()) + int(o->showMoodStatusTime());
    // The avatar grows with the number of extra lines switched on: 27 with neither mood nor time,
    // 45 with one of them, 58 with both.
    return on == 2 ? 58 : on == 1 ? 45 : 27;
}

// Emits nothing itself; callers that need bindings to refresh emit dataChanged afterwards.
void UsersOnlineRenderer::update() {
    if (!m_client)
        return;
    const int size = avatarSize();
    m_client->setSmallGroupAvatarLoaderSize(size, size);
    m_avatar->setSize(size, size);
    // A recycled row or a new recording (its address carries a new token) replaces the content.
    if (const QString url = m_client->smallAvatarUrl(); url != m_avatar->address())
        m_avatar->setSource(url);
    // Replaces the initial 100 once a client is applied, and stays the same for all three avatar
    // sizes.
    m_rowHeight = 44;
    // Cleared first, so that switching the option off also removes the text.
    m_localTime.clear();
    if (Options::getInstance()->showMoodStatusTime()) {
        const int offset = m_client->getTimezoneOffset();
        // The text is a snapshot: no timer here moves it on, so it stands until the next update().
        m_localTime = localTimeText(TimeSource::instance()->now().toUTC(), offset);
    }
}

QString UsersOnlineRenderer::nickname() const {
    return m_client ? m_client->nicknameCensored() : QString();
}

QString UsersOnlineRenderer::status() const {
    if (!m_client)
        return {};
    // An absent buddy's stored status ("Available") would say the opposite of the truth.
    if (!m_client->online())
        return tr("Offline");
    return m_client->status();
}

bool UsersOnlineRenderer::online() const {
    // An empty row counts as online; only a known client can be offline.
    return !m_client || m_client->online();
}

QString UsersOnlineRenderer::groupName() const {
    // The empty pointer is typed so that both branches agree; no client and no group then both end
    // in an empty name.
    const auto group = m_client ? m_client->group() : QSharedPointer<ChatGroup>();
    return group ? group->name() : QString();
}

QString UsersOnlineRenderer::mood() const {
    if (!m_client || !Options::getInstance()->showMoodStatus())
        return {};
    return VariantUtil::toString(m_client->profile().value(QStringLiteral("setMood")));
}

QString UsersOnlineRenderer::groupIconUrl() const {
    if (!m_client)
        return {};
    const auto group = m_client->group();
    return group ? group->smallAvatarUrl() : QString();
}

QString UsersOnlineRenderer::avatarUrl() const {
    return m_client ? m_client->smallAvatarUrl() : QString();
}

QString UsersOnlineRenderer::localTimeText(const QDateTime& nowUtc, int offsetMinutes) {
    // The offset is UTC minus local, hence the minus sign. With 22:30 UTC and an offset of -120,
    // two hours are added, giving 00:30 and the text "12:30 AM Local Time". Widening to 64 bits
    // before multiplying keeps the product from overflowing an int.
    const QDateTime local = nowUtc.toUTC().addSecs(-qint64(offsetMinutes) * 60);
    const QTime t = local.time();
    // A 12-hour clock has no hour 0, so both midnight and noon become 12.
    const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    return QStringLiteral("%1:%2 %3 Local Time")
        .arg(hour12, 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

void UsersOnlineRenderer::select() {
    if (m_client)
        UserSelectedEvent::raise(m_client->id());
}

void UsersOnlineRenderer::webcamTapped() {
    if (!m_client)
        return;
    // The local user's own camera needs no permission check and is left to the receiver of the
    // signal.
    if (isLocalClient()) {
        emit showRemoteCamera();
        return;
    }
    // Looked up anew by id; when either side is not found, the tap has no effect.
    const auto remote = ChatClient::getById(m_client->id());
    const auto local = ChatClient::getLocalChatClient();
    if (!remote || !local)
        return;
    const ClientSettings* settings = remote->settings();
    // A user without settings is treated as letting everyone watch.
    const qint32 who = settings ? settings->whoCanViewWebcam() : WhoCanViewWebcam::EVERYONE;
    // The callback works with the captured client, not m_client, so a row recycled before the
    // answer still opens the camera of the user who was tapped.
    WhoMay::decide(local, remote, who, this, [this, remote](bool allowed) {
        if (!allowed)
            return;
        RemoteVideoManager::getInstance()->watchWebcam(remote);
        emit watchWebcam(remote->id());
    });
}

void UsersOnlineRenderer::deleteTapped() {
    // showDelete() holds only for the types "buddy" and "blocked", so the else branch below can
    // only mean a buddy.
    if (!m_client || !showDelete())
        return;
    // The row's own client, not the registry's: the user may have left the room meanwhile.
    const qint32 id = m_client->id();
    if (m_type == QLatin1String("blocked")) {
        // The local list changes only in the result callback, after the request. The callback
        // holds just the copied id and does not touch the row, which may show another user by
        // then.
        ChatClientRed5Service(BlockedManager::getInstance(), [id](const QVariant&) {
            BlockedManager::getInstance()->removeBlocked(id);
        }).removeBlocked(id);
    } else {
        ChatClientRed5Service(BuddiesManager::getInstance(), [id](const QVariant&) {
            BuddiesManager::getInstance()->removeBuddy(id);
        }).removeBuddy(id);
    }
}

bool UsersOnlineRenderer::watcher() const {
    return m_client && WebcamWatchers::getInstance()->isWatching(m_client->id());
}

void UsersOnlineRenderer::onCamera(ServerEvent& e, bool on) {
    // A notice that repeats the current state is dropped, so marksChanged fires only for a real
    // change.
    if (!m_client || e.senderId() != m_client->id() || m_webcam == on)
        return;
    m_webcam = on;
    emit marksChanged();
}

void UsersOnlineRenderer::onBannedVideo(ServerEvent& e) {
    // The banned user is named in the body, not as the sender, so the body is checked for a client
    // before its id is read. A ban can only clear the mark.
    if (!m_client || !e.isBodyChatClientExists() || e.bodyAsId() != m_client->id() || !m_webcam)
        return;
    m_webcam = false;
    emit marksChanged();
}

} // namespace brivo
