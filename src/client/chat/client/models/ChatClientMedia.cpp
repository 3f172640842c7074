// ChatClient: media state, bans, far id, streams, avatar addresses and images, rule queries.
#include "chat/client/models/ChatClient.h"

#include "chat/client/ChatGroup.h"
#include "chat/client/Options.h"
#include "chat/client/Permissions.h"
#include "chat/client/ServerEventScope.h"
#include "chat/client/events/ServerEvent.h"
#include "chat/client/models/StreamControl.h"
#include "util/ImageUtils.h"
#include "util/VariantUtil.h"

namespace brivo {

namespace {
// One union of the five moderation bits. hasRight() tests for a non-zero overlap, so a group
// holding just one of them already passes canRule().
constexpr qint32 kRuleBits = Permissions::KICK | Permissions::BAN | Permissions::MUTE_TEXT |
                             Permissions::MUTE_MIC | Permissions::SWITCH_ROOM;
}

bool ChatClient::flag(ClientRecord::Field field) const {
    return VariantUtil::isOne(m_record.value(field));
}

// Written as the number 1 or 0, the form flag() tests with isOne() when it reads the field back.
void ChatClient::setFlag(ClientRecord::Field field, bool on) {
    m_record.set(field, on ? 1 : 0);
}

// A record that has no value for the field, or a null one, counts as online, so a client is
// offline after an explicit value says so.
bool ChatClient::online() const {
    const QVariant v = m_record.value(ClientRecord::Online);
    return !v.isValid() || v.isNull() || VariantUtil::toBool(v, true);
}

// Compares with what online() reports, not with the raw field: setting true on a record without
// the field writes nothing and raises nothing.
void ChatClient::setOnline(bool online) {
    if (online == this->online())
        return;
    m_record.set(ClientRecord::Online, online);
    emit chatClientOnlineChanged();
}

bool ChatClient::audio() const {
    return flag(ClientRecord::Audio);
}

// Raises the signal even when the value stays the same, unlike setOnline(). setVideo() and
// setIsSpeak() do likewise, so a listener must not answer by calling the same setter again.
void ChatClient::setAudio(bool on) {
    setFlag(ClientRecord::Audio, on);
    emit chatClientAudioChanged();
}

bool ChatClient::video() const {
    return flag(ClientRecord::Video);
}

void ChatClient::setVideo(bool on) {
    setFlag(ClientRecord::Video, on);
    emit chatClientVideoChanged();
}

bool ChatClient::isSpeak() const {
    return flag(ClientRecord::Speak);
}

void ChatClient::setIsSpeak(bool on) {
    setFlag(ClientRecord::Speak, on);
    emit chatClientSpeakChanged();
}

// The audio ban lives in a member that the ban and expiry events switch, while allowText() reads
// its ban from the record.
bool ChatClient::allowAudio() const {
    return !m_banAudio;
}

bool ChatClient::allowVideo() const {
    return !m_banVideo;
}

// The record may hold the ban as a bool or in another form. A bool is taken as it is, and anything
// else has to pass isOne() to count as a ban.
bool ChatClient::allowText() const {
    const QVariant v = m_record.value(ClientRecord::BanText);
    return !(v.typeId() == QMetaType::Bool ? v.toBool() : VariantUtil::isOne(v));
}

QString ChatClient::farId() const {
    // The local user's far id is his outgoing stream's near id; before a stream manager exists
    // the record's value is all there is.
    if (isLocal())
        if (const StreamControl* streams = StreamControl::instance())
            return streams->nearId();
    return VariantUtil::toString(m_record.value(ClientRecord::Cirrus));
}

// Writes the record field. For the local user farId() goes on returning the near id while a stream
// manager exists, so the stored value does not show there.
void ChatClient::setFarId(const QString& farId) {
    m_record.set(ClientRecord::Cirrus, farId);
    emit farIdChanged();
}

// Looks the stream up without asking for one that is not there: null without a manager, for the
// local user, or while no public stream has been created for this client. Callers must expect
// null.
RemoteStreamControl* ChatClient::livePublicStream() const {
    StreamControl* streams = StreamControl::instance();
    if (!streams || isLocal())
        return nullptr;
    // In a const method sharedFromThis() would give a pointer to const, hence the cast. The result
    // is null when no shared pointer owns this client, which the next check catches.
    const auto self = const_cast<ChatClient*>(this)->sharedFromThis();
    if (!self || !streams->isPublicRemoteStreamCreated(self))
        return nullptr;
    return streams->getPublicRemoteMediaStream(self);
}

// Separate from isSpeak(): this state is kept outside the record, and repeating the same value
// raises nothing.
void ChatClient::setSpeaking(bool on) {
    if (m_speaking == on)
        return;
    m_speaking = on;
    emit speakingChanged();
}

bool ChatClient::isPaused() const {
    const RemoteStreamControl* stream = livePublicStream();
    return stream && stream->isMuted();
}

// Unlike livePublicStream(), this does not check first whether the stream has been created, so the
// request goes straight to the manager.
RemoteStreamControl* ChatClient::publicStream() {
    StreamControl* streams = StreamControl::instance();
    if (!streams || isLocal())
        return nullptr;
    return streams->getPublicRemoteMediaStream(sharedFromThis());
}

RemoteStreamControl* ChatClient::createPrivateStream() {
    StreamControl* streams = StreamControl::instance();
    if (!streams || isLocal())
        return nullptr;
    return streams->createPrivateRemoteMediaStream(sharedFromThis());
}

// Without a live stream nothing happens and no signal is raised. The wish to mute is not stored
// here either, so it does not carry over to a stream created later.
void ChatClient::mute() {
    if (RemoteStreamControl* stream = livePublicStream()) {
        stream->mute(true);
        emit chatClientIsPausedChanged();
    }
}

void ChatClient::unmute() {
    if (RemoteStreamControl* stream = livePublicStream()) {
        stream->mute(false);
        emit chatClientIsPausedChanged();
    }
}

// Goes through publicStream(), so it is not limited to a stream that exists already, as mute() and
// unmute() are.
void ChatClient::toggleMute() {
    RemoteStreamControl* stream = publicStream();
    if (!stream)
        return;
    stream->mute(!stream->isMuted());
    emit chatClientIsPausedChanged();
}

// --- events -------------------------------------------------------------------------------------

void ChatClient::onCameraTurnOn(ServerEvent& e) {
    if (e.scope() != ServerEventScope::ROOM)
        return;
    // The far id goes in before the flag, so whoever reacts to chatClientVideoChanged already
    // reads the id of the new stream.
    setFarId(e.getBodyAsString());
    setVideo(true);
}

// Not limited to room scope as turning on is. The far id stays in the record.
void ChatClient::onCameraTurnOff(ServerEvent&) {
    setVideo(false);
}

void ChatClient::onMicTurnOn(ServerEvent& e) {
    if (e.scope() != ServerEventScope::ROOM)
        return;
    const QString far = e.getBodyAsString();
    // Microphone and camera events both bring a far id. When the camera has set the same one
    // already, farIdChanged is not raised a second time.
    if (far != farId())
        setFarId(far);
    setAudio(true);
}

void ChatClient::onMicTurnOff(ServerEvent&) {
    setAudio(false);
}

void ChatClient::onSpeakOn(ServerEvent&) {
    setIsSpeak(true);
}

void ChatClient::onSpeakOff(ServerEvent&) {
    // The local user's own flag follows his microphone, not the echo.
    if (!isLocal())
        setIsSpeak(false);
}

// The signal carries no value, so listeners read allowAudio() again. The same signal announces
// both the ban and its end.
void ChatClient::onBannedAudio(ServerEvent&) {
    m_banAudio = true;
    emit chatClientAllowAudio();
}

void ChatClient::onBannedAudioExpired(ServerEvent&) {
    m_banAudio = false;
    emit chatClientAllowAudio();
}

// Changes no state here: it passes the event on as a signal, and allowText() keeps reading the
// record.
void ChatClient::onBannedText(ServerEvent&) {
    emit gagIgnoreCommandFromServer();
}

// --- avatars ------------------------------------------------------------------------------------

QString ChatClient::avatarUrl(bool medium) const {
    const QString server = Options::getInstance()->serverAddress();
    const QString fallback = server + QStringLiteral("/images-common/noimage.jpg");
    const QVariantMap p = profile();
    const QString url = VariantUtil::toString(p.value(QStringLiteral("avatarUrl")));
    if (url.isEmpty())
        return fallback;
    // The type decides how the stored address is used. Type 3 with "a.jpg" gives the server
    // address followed by /images-avatar/a.jpg; the medium flag matters for type 2 alone.
    switch (VariantUtil::toInt(p.value(QStringLiteral("avatarType")))) {
    case 2:
        return medium ? ImageUtils::getMediumImageUrl(url) : ImageUtils::getSmallImageUrl(url);
    case 3:
        return server + QStringLiteral("/images-avatar/") + url;
    case 4:
        // Built from the client's id, not from the stored address, though an empty address has
        // already led to the fallback above. A changed token makes a different address.
        return server + QStringLiteral("/static/videoavatar/videoavatar") + QString::number(id()) +
               QStringLiteral(".flv?rand=") + avatarToken();
    default:
        return fallback;
    }
}

QString ChatClient::smallAvatarUrl() const {
    return avatarUrl(false);
}

QString ChatClient::mediumAvatarUrl() const {
    return avatarUrl(true);
}

// Marks the slots as unfilled but leaves the containers and their present images alone. The new
// image is made on the next avatarSlot() call, in the same container, so pointers handed out
// earlier stay in use.
void ChatClient::dropAvatarSlots() {
    for (Slot s : {SlotA, SlotBuddy, SlotBlocked, SlotMedium, SlotMedium2})
        m_filled[s] = false;
}

void ChatClient::dropGroupSlots() {
    for (Slot s : {SlotGroup, SlotGroupBuddy, SlotGroupBlocked})
        m_filled[s] = false;
}

// Creates the slot's container on first use and returns the same one afterwards. Width and height
// count at the moment of filling; later calls with other sizes change nothing until the slot is
// dropped.
ImageContainer* ChatClient::avatarSlot(Slot slot, qreal width, qreal height, bool medium) {
    ImageContainer*& c = m_containers[slot];
    if (!c)
        c = new ImageContainer(medium, this);
    if (!m_filled[slot]) {
        // A filling container's image starts at the container's size and follows it.
        const qreal w = medium ? c->width() : width;
        const qreal h = medium ? c->height() : height;
        c->setContent(
            QSharedPointer<SuperImage>::create(medium ? mediumAvatarUrl() : smallAvatarUrl(), w, h));
        m_filled[slot] = true;
    }
    return c;
}

// Unlike a user's avatar there is no fallback picture: without a group or an address the container
// is emptied and marked unfilled, so an address that arrives later is loaded on the next call. A
// different address for a filled slot needs dropGroupSlots() first.
ImageContainer* ChatClient::groupSlot(Slot slot, qreal width, qreal height) {
    ImageContainer*& c = m_containers[slot];
    if (!c)
        c = new ImageContainer(false, this);
    const auto g = group();
    const QString url = g ? g->smallAvatarUrl() : QString();
    if (url.isEmpty()) {
        c->clear();
        m_filled[slot] = false;
    } else if (!m_filled[slot]) {
        c->setContent(QSharedPointer<SuperImage>::create(url, width, height));
        m_filled[slot] = true;
    }
    return c;
}

// Shares its slot with avatarMediumSize() and avatarBig(): all three return one container, filled
// at the size of whichever is called first after a drop.
ImageContainer* ChatClient::avatarSmall() {
    return avatarSlot(SlotA, 27, 27, false);
}
ImageContainer* ChatClient::avatarMediumSize() {
    return avatarSlot(SlotA, 45, 45, false);
}
ImageContainer* ChatClient::avatarBig() {
    return avatarSlot(SlotA, 58, 58, false);
}
ImageContainer* ChatClient::avatarSmallBuddy() {
    return avatarSlot(SlotBuddy, 27, 27, false);
}
ImageContainer* ChatClient::avatarSmallBlocked() {
    return avatarSlot(SlotBlocked, 27, 27, false);
}
// The zeros are not used: with the medium flag set, avatarSlot() takes the container's own size.
ImageContainer* ChatClient::avatarMedium() {
    return avatarSlot(SlotMedium, 0, 0, true);
}
ImageContainer* ChatClient::avatarMedium2() {
    return avatarSlot(SlotMedium2, 0, 0, true);
}

ImageContainer* ChatClient::groupAvatarSmall() {
    return groupSlot(SlotGroup, m_smallGroupAvatarLoaderWidth, m_smallGroupAvatarLoaderHeight);
}

ImageContainer* ChatClient::groupBuddySmall() {
    return groupSlot(SlotGroupBuddy, m_smallGroupBuddyLoaderWidth, m_smallGroupBuddyLoaderHeight);
}

ImageContainer* ChatClient::groupBlockedSmall() {
    return groupSlot(SlotGroupBlocked, m_smallGroupBlockedLoaderWidth, m_smallGroupBlockedLoaderHeight);
}

// --- rule queries -------------------------------------------------------------------------------

bool ChatClient::hasRight(const ChatClient* target, qint32 bits) const {
    if (!target)
        return false;
    const auto g = target->group();
    if (!g)
        return false;
    // Held in a local variable so that the iterator and the end it is compared with belong to the
    // same table.
    const auto table = Options::getInstance()->activePermissions();
    const auto it = table.constFind(g->id());
    // One common bit is enough. With kick and ban asked for, a group that may only kick gives
    // true.
    return it != table.constEnd() && (it.value() & bits) != 0;
}

bool ChatClient::canKick(const ChatClient* target) const {
    return hasRight(target, Permissions::KICK);
}
bool ChatClient::canBan(const ChatClient* target) const {
    return hasRight(target, Permissions::BAN);
}
bool ChatClient::canMuteText(const ChatClient* target) const {
    return hasRight(target, Permissions::MUTE_TEXT);
}
bool ChatClient::canMuteMic(const ChatClient* target) const {
    return hasRight(target, Permissions::MUTE_MIC);
}
bool ChatClient::canSwitchRoom(const ChatClient* target) const {
    return hasRight(target, Permissions::SWITCH_ROOM);
}
bool ChatClient::canRule(const ChatClient* target) const {
    return hasRight(target, kRuleBits);
}

} // namespace brivo
