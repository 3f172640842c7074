/*
 * Keeps a room's record, member list and member count in step with the server. Setters write one
 * record field and raise its signal, while server events arrive through the subscriptions made at
 * construction and are dropped unless the room is listed and concerned. Enter, leave, kick and
 * visibility events ask for a fresh count and then adjust or re-filter the list. The list model
 * can refuse a change, and such work is repeated from a timer by retryLater(). refreshCount() and
 * takeCountAnswer() share the state that keeps questions from piling up, so each answer has to be
 * handed back.
 */
#include "chat/client/models/ChatRoom.h"

#include "chat/client/LocalCache.h"
#include "chat/client/events/ServerEvent.h"
#include "chat/client/managers/RoomsManager.h"
#include "chat/client/managers/ServerEventsManager.h"
#include "util/DateUtil.h"
#include "util/DateUtils.h"
#include "util/TimeSource.h"
#include "util/VariantUtil.h"

namespace brivo {

namespace {
constexpr int kRetryMs = 10;
// A count request unanswered this long (its connection went) no longer holds the next one back.
constexpr qint64 kCountWaitMs = 5000;
} // namespace

ChatRoom::ChatRoom(const QVariantMap& record, QObject* parent)
    : QObject(parent)
    , m_record(record)
    , m_count(VariantUtil::toInt(record.value(QStringLiteral("clientsCount")))) {
    // A room listens from construction, before it is in the rooms list and after it has been
    // replaced there. That is why the handlers begin with isListed().
    subscribe();
}

ChatRoom::~ChatRoom() = default;

QSharedPointer<ChatRoom> ChatRoom::createFromObject(const QVariantMap& record) {
    auto room = QSharedPointer<ChatRoom>::create(record);
    LocalCache::getInstance()->addChatRoom(room);
    return room;
}

QSharedPointer<ChatRoom> ChatRoom::getById(qint32 id) {
    return LocalCache::getInstance()->getChatRoomById(id);
}

qint32 ChatRoom::id() const {
    return VariantUtil::toInt(m_record.value(QStringLiteral("id")));
}

void ChatRoom::update(const QVariantMap& record) {
    // The whole record is in place before the first signal, so a listener to one field's signal
    // already reads new values for the others.
    m_record = record;
    emit roomNameChanged();
    emit roomTypeChanged();
    emit roomIndexChanged();
    emit roomWelcomeMessageChanged();
    emit chatRoomPasswordChanged();
    emit chatRoomMaxUsersChanged();
    emit fullRoomIconImagePathChanged();
    emit roomInfoTextChange();
    emit nameTextColorChanged();
    emit chatRoomCaptionChanged();
}

// Raises nothing; the calling setter does that. The key must be spelled exactly as in the getter,
// or the value lands beside the one that is read.
void ChatRoom::setField(const char* key, const QVariant& value) {
    m_record.insert(QLatin1String(key), value);
}

QString ChatRoom::name() const {
    return VariantUtil::toString(m_record.value(QStringLiteral("name")));
}

void ChatRoom::setName(const QString& name) {
    setField("name", name);
    emit roomNameChanged();
}

quint32 ChatRoom::nameTextColor() const {
    // Read as 64 bits and cut to the lower 24, so negative numbers and values with an upper byte
    // both work: -1 gives 0xFFFFFF, and 0xFF112233 gives 0x112233.
    return quint32(VariantUtil::toInt64(m_record.value(QStringLiteral("name_text_color")))) & 0xFFFFFFu;
}

void ChatRoom::setNameTextColor(quint32 color) {
    setField("name_text_color", color);
    emit nameTextColorChanged();
}

qint32 ChatRoom::type() const {
    return VariantUtil::toInt(m_record.value(QStringLiteral("type")));
}

void ChatRoom::setType(qint32 type) {
    setField("type", type);
    emit roomTypeChanged();
}

qint32 ChatRoom::maxUsers() const {
    return VariantUtil::toInt(m_record.value(QStringLiteral("max_users")));
}

void ChatRoom::setMaxUsers(qint32 maxUsers) {
    setField("max_users", maxUsers);
    // listCaption() contains the maximum, so the caption changes with it.
    emit chatRoomCaptionChanged();
    emit chatRoomMaxUsersChanged();
}

QString ChatRoom::password() const {
    return VariantUtil::toString(m_record.value(QStringLiteral("password")));
}

void ChatRoom::setPassword(const QString& password) {
    setField("password", password);
    emit chatRoomPasswordChanged();
}

QString ChatRoom::fullRoomIconImagePath() const {
    return VariantUtil::toString(m_record.value(QStringLiteral("full_room_icon_image_path")));
}

void ChatRoom::setFullRoomIconImagePath(const QString& path) {
    setField("full_room_icon_image_path", path);
    emit fullRoomIconImagePathChanged();
}

QString ChatRoom::roomInfoText() const {
    return VariantUtil::toString(m_record.value(QStringLiteral("room_info_text")));
}

void ChatRoom::setRoomInfoText(const QString& text) {
    setField("room_info_text", text);
    emit roomInfoTextChange();
}

QString ChatRoom::welcomeMessage() const {
    return VariantUtil::toString(m_record.value(QStringLiteral("welcome_message")));
}

void ChatRoom::setWelcomeMessage(const QString& text) {
    setField("welcome_message", text);
    emit roomWelcomeMessageChanged();
}

qint32 ChatRoom::index() const {
    return VariantUtil::toInt(m_record.value(QStringLiteral("room_index")));
}

void ChatRoom::setIndex(qint32 index) {
    setField("room_index", index);
    emit roomIndexChanged();
}

bool ChatRoom::isCurrent() const {
    // Compares the object, not the id: another room object with the same id is not the current
    // one.
    return RoomsManager::getInstance()->currentRoom().data() == this;
}

qint32 ChatRoom::clientsCount() const {
    return isCurrent() ? m_members.count() : m_count;
}

void ChatRoom::setClientsCount(qint32 count) {
    // For the current room clientsCount() goes on counting the list, so this value shows once
    // another room is current.
    m_count = count;
    emit chatRoomCaptionChanged();
}

QString ChatRoom::listCaption() const {
    if (maxUsers() <= 0)
        return name();
    // For example "Lobby (3/50)" for three counted members and a maximum of 50.
    return QStringLiteral("%1 (%2/%3)").arg(name()).arg(clientsCount()).arg(maxUsers());
}

// --- members ------------------------------------------------------------------------------------

void ChatRoom::setChatClients(const QVariantList& records) {
    // Updating clients raises their signals, and a handler may change this list meanwhile. A
    // different revision afterwards means that the collected clients no longer fit.
    const quint64 before = m_members.revision();
    QList<QSharedPointer<ChatClient>> clients;
    clients.reserve(records.size());
    for (const QVariant& r : records)
        if (auto c = ChatClient::updateOrCreate(r))
            clients.append(c);
    // Changed underneath by a handler of the clients' events: do it all again shortly.
    if (m_members.revision() != before || !m_members.setClients(clients)) {
        // The records are captured by value, so they outlive the caller's list. Until an attempt
        // succeeds, neither the count nor the signals are touched.
        retryLater([this, records] { setChatClients(records); });
        return;
    }
    // Stored as well, so the room has a sensible count to show when it stops being the current
    // one.
    m_count = m_members.count();
    emit chatRoomCaptionChanged();
    emit chatRoomClientsOnlineChanged();
}

void ChatRoom::addChatClient(const QSharedPointer<ChatClient>& client) {
    m_members.add(client);
}

bool ChatRoom::hasChatClient(const QSharedPointer<ChatClient>& client) const {
    return client && m_members.findByIdOrNick(client->id(), client->nickName());
}

bool ChatRoom::hasChatClientWithId(qint32 id) const {
    return hasChatClient(ChatClient::getById(id));
}

void ChatRoom::removeChatClient(const QSharedPointer<ChatClient>& client) {
    if (!client)
        return;
    // The member found may be a different object from the one passed in, and it is the member that
    // has to be removed. A retry searches afresh, and does nothing if the member has gone by then.
    if (const auto member = m_members.findByIdOrNick(client->id(), client->nickName()))
        if (!m_members.remove(member.data()))
            retryLater([this, client] { removeChatClient(client); });
}

void ChatRoom::refreshClients() {
    if (!m_members.refresh())
        retryLater([this] { refreshClients(); });
}

void ChatRoom::retryLater(std::function<void()> work) {
    Timer* t = TimeSource::instance()->createTimer(this);
    t->setSingleShot(true);
    // With the room as context, Qt drops the connection when the room is destroyed, so the
    // captured pointers to it are not used afterwards.
    connect(t, &Timer::timeout, this, [t, work = std::move(work)] {
        // Deletion waits for the event loop, so the timer and the function it holds survive the
        // call below. If the work has to be retried again, it gets a timer of its own.
        t->deleteLater();
        work();
    });
    t->start(kRetryMs);
}

void ChatRoom::refreshCount() {
    // One request per room at a time, and one more after it for the events that came meanwhile:
    // when hundreds of users enter together, every member asking once per entry floods the
    // server with a request per member and entry.
    const qint64 now = TimeSource::instance()->now().toMSecsSinceEpoch();
    // Asked at 1000 ms, a call at 3000 ms is just noted, while one at 6000 ms asks again, since
    // 5000 ms have passed.
    if (m_countAskedAtMs != 0 && now - m_countAskedAtMs < kCountWaitMs) {
        m_countAgain = true;
        return;
    }
    // Both fields are set before the signal: a listener may answer at once through
    // takeCountAnswer(), and its reset must not be overwritten.
    m_countAskedAtMs = now;
    m_countAgain = false;
    emit clientsCountWanted(this);
}

void ChatRoom::takeCountAnswer(const QVariant& answer) {
    // Cleared first, or the follow-up question at the end would be held back as if this one were
    // still waiting.
    m_countAskedAtMs = 0;
    // The present count is passed as the fallback for an answer that gives no number.
    m_count = VariantUtil::toInt(answer, m_count);
    emit chatRoomCaptionChanged();
    emit chatRoomClientsOnlineChanged();
    if (m_countAgain)
        refreshCount();
}

void ChatRoom::advanceLocalTimes() {
    // Covers hidden members too, so their time is right when they appear. Each call adds a minute
    // to the stored time and does not look at the clock, so it must run once per minute.
    for (const auto& c : chatClients()) {
        const QDateTime t = DateUtil::getDate(c->record().value(QStringLiteral("localTime")));
        if (t.isValid())
            c->setLocalTime(DateUtils::dateAdd(DateUtils::MINUTES, 1, t));
    }
    emit chatRoomClientsOnlineChanged();
    refreshClients();
}

// --- server events ------------------------------------------------------------------------------

void ChatRoom::subscribe() {
    auto* events = ServerEventsManager::getInstance();
    // First of all: the media layer and the screens find the newcomer listed.
    events->subscribe(ServerEvent::NOTIFICATION_USER_ENTER_ROOM, this, &ChatRoom::onEnterRoom, 2);
    // After the media layer (priority 1), which still finds the user registered.
    events->subscribe(ServerEvent::NOTIFICATION_USER_LEAVE_ROOM, this, &ChatRoom::onLeaveRoom, 0);
    // Logging out and timing out are treated like leaving, including the purge from the registry.
    events->subscribe(ServerEvent::NOTIFICATION_USER_LOGGED_OUT, this, &ChatRoom::onLeaveRoom, 0);
    events->subscribe(ServerEvent::NOTIFICATION_USER_TIMED_OUT, this, &ChatRoom::onLeaveRoom, 0);
    events->subscribe(ServerEvent::NOTIFICATION_USER_KICKED, this, &ChatRoom::onKickedOrBanned, 0);
    events->subscribe(ServerEvent::NOTIFICATION_USER_BANNED, this, &ChatRoom::onKickedOrBanned, 0);
    // After the clients took the new value (priority 1).
    events->subscribe(ServerEvent::NOTIFICATION_USER_VISIBILITY_CHANGED, this, &ChatRoom::onVisibilityChanged,
                      0);
}

bool ChatRoom::isListed() const {
    return RoomsManager::getInstance()->rooms()->contains(this);
}

void ChatRoom::onEnterRoom(ServerEvent& e) {
    if (!isListed())
        return;
    const auto target = e.receiverChatRoom();
    if (!target || target.data() != this)
        return;
    // Asked before the checks below, so the count is refreshed also for the local user's own entry
    // and for someone already shown.
    refreshCount();
    const auto sender = e.senderChatClient();
    if (!sender || sender->isLocal())
        return;
    const auto listed = m_members.findByIdOrNick(sender->id(), sender->nickName());
    // A row of 0 or more means shown. A hidden member goes on, since the refresh below may have to
    // show him.
    if (listed && m_members.rowOf(listed.data()) >= 0)
        return;
    if (!isReconnection(e) && RoomsManager::getInstance()->takeExpectedReturn(id(), sender->id())) {
        // Marked for the notices after this handler.
        QVariantMap body = VariantUtil::toMap(e.body());
        body.insert(QStringLiteral("reconnection"), true);
        // The map is a copy, so it has to be put back for the later handlers to see the mark.
        e.setBody(body);
    }
    // Tested again because the block above may just have marked the event; an expected return is
    // not announced.
    if (!isReconnection(e))
        emit memberEntered(this, sender);
    if (!m_members.add(sender)) {
        // A busy list is tried again shortly, without announcing the newcomer twice. A refusal for
        // another reason still goes on to the refresh.
        if (m_members.isBusy()) {
            retryLater([this, sender] {
                m_members.add(sender);
                refreshClients();
            });
            return;
        }
    }
    refreshClients();
    emit chatRoomCaptionChanged();
    emit chatRoomClientsOnlineChanged();
}

void ChatRoom::onLeaveRoom(ServerEvent& e) {
    if (!isListed() || e.receiverId() != id())
        return;
    refreshCount();
    const auto sender = e.senderChatClient();
    if (!sender || sender->isLocal())
        return;
    // The client is purged in both cases, but a reconnection is removed without memberLeft.
    removeMember(sender, true, !isReconnection(e));
}

bool ChatRoom::isReconnection(const ServerEvent& e) {
    return VariantUtil::toBool(VariantUtil::toMap(e.body()).value(QStringLiteral("reconnection")), false);
}

void ChatRoom::onKickedOrBanned(ServerEvent& e) {
    if (!isListed() || e.receiverId() != id())
        return;
    refreshCount();
    const QVariant body = e.body();
    const QVariantMap map = VariantUtil::toMap(body);
    // The body is either a map with "clientId" or the id itself: a map with clientId 42 and a
    // plain 42 both mean client 42. The sender is not consulted here.
    const qint32 affected = map.contains(QStringLiteral("clientId"))
                                ? VariantUtil::toInt(map.value(QStringLiteral("clientId")))
                                : e.bodyAsId();
    const auto client = ChatClient::getById(affected);
    // Without the purge the client stays in the registry, and memberLeft is not raised.
    if (client && !client->isLocal())
        removeMember(client, false);
}

void ChatRoom::onVisibilityChanged(ServerEvent& e) {
    if (!isListed() || e.receiverId() != id())
        return;
    refreshClients();
    refreshCount();
}

void ChatRoom::removeMember(const QSharedPointer<ChatClient>& client, bool purge, bool heard) {
    // Among all members: an invisible one leaves too, or he would count and come back later.
    const auto member = m_members.findByIdOrNick(client->id(), client->nickName());
    if (!member)
        return;
    // Has to be read before the removal, after which the member has no row to find.
    const bool shown = m_members.rowOf(member.data()) >= 0;
    if (!m_members.remove(member.data())) {
        // Nothing has been purged or announced at this point, so the repeat can start from the
        // beginning without doing a step twice.
        retryLater([this, client, purge, heard] { removeMember(client, purge, heard); });
        return;
    }
    if (purge)
        LocalCache::getInstance()->purgeChatClient(client->id());
    refreshClients();
    emit chatRoomCaptionChanged();
    emit chatRoomClientsOnlineChanged();
    // Nobody saw an invisible one leave; a kick or a ban has its own notice.
    if (purge && shown && heard)
        emit memberLeft(this, client);
}

} // namespace brivo
