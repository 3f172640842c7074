/*
 * Holds one user's server record and answers reads from it. Incoming records are turned into flat
 * ones, matched by id in LocalCache and handed to takeRecord(), which replaces the stored record,
 * refreshes the fields cached beside it, marks the derived data stale and then raises the change
 * signals. Profile, settings object and avatar token are built only when read. Setters and server
 * events write into the same record, so a cached copy has to be updated along with it before any
 * signal goes out.
 */
#include "chat/client/models/ChatClient.h"

#include "chat/client/ChatGroup.h"
#include "chat/client/LocalCache.h"
#include "chat/client/Options.h"
#include "chat/client/events/ServerEvent.h"
#include "chat/client/managers/GroupsManager.h"
#include "chat/client/managers/RoomsManager.h"
#include "chat/client/models/ChatClientChanges.h"
#include "chat/client/models/ChatClientEventRouter.h"
#include "chat/client/models/ChatRoom.h"
#include "util/TimeSource.h"
#include "util/VariantUtil.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

namespace brivo {

namespace {
namespace F = ClientRecord;

// Text of JSON -> object; an object stays; anything else (missing, null, false, malformed) -> {}.
// The text is parsed from the bytes it came in.
QVariantMap parsedObject(const amf::FlatRecord& record, F::Field field) {
    const QVariant v = record.value(field);
    if (v.typeId() == QMetaType::QVariantMap)
        return v.toMap();
    if (v.typeId() != QMetaType::QString)
        return {};
    const QByteArray bytes = record.utf8(field);
    if (bytes.isEmpty())
        return {};
    QJsonParseError error;
    QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    // Bytes that are not UTF-8 read as their text would (with replacement characters).
    if (error.error != QJsonParseError::NoError)
        doc = QJsonDocument::fromJson(QString::fromUtf8(bytes).toUtf8());
    // Text that fails both parses leaves a null document, and valid JSON such as [1] is an array;
    // either way the caller gets an empty map.
    return doc.isObject() ? doc.object().toVariantMap() : QVariantMap();
}

QString textOf(const QVariantMap& m, const QString& key) {
    const QVariant v = m.value(key);
    return VariantUtil::isNone(v) ? QString() : VariantUtil::toString(v);
}
} // namespace

ChatClient::ChatClient(const QVariantMap& record, QObject* parent)
    : ChatClient(ClientRecord::fromMap(record), parent) {}

ChatClient::ChatClient(const amf::FlatRecord& record, QObject* parent)
    : QObject(parent) {
    // The virtual call runs ChatClient's own version here, not a subclass override. No shared
    // pointer owns the object yet, so sharedFromThis() is null for anyone who hears
    // ChatClientChanges during this call.
    takeRecord(record);
    // Attached last, so m_id and the record are already in place when the first event can arrive.
    ChatClientEventRouter::attach(this);
}

ChatClient::~ChatClient() {
    ChatClientEventRouter::detach(this);
}

// --- registry ---------------------------------------------------------------------------------

QSharedPointer<ChatClient> ChatClient::updateOrCreate(const QVariant& record) {
    amf::FlatRecord r;
    if (!ClientRecord::from(record, r))
        return {};
    const qint32 id = VariantUtil::toInt(r.value(F::Id));
    if (auto existing = LocalCache::getInstance()->getChatClientById(id)) {
        // Updated in place, so everyone already holding this client sees the new record through
        // the same object.
        existing->takeRecord(r);
        return existing;
    }
    // The constructor has already taken the record in, so no takeRecord() follows.
    return LocalCache::getInstance()->addChatClient(QSharedPointer<ChatClient>::create(r));
}

QSharedPointer<ChatClient> ChatClient::update(const QVariant& record, ChatClientError* error) {
    amf::FlatRecord r;
    // A flat record is read directly; anything else must first convert to a map with entries, so
    // an empty map is turned down before ClientRecord::from() sees it.
    const bool isRecord =
        record.metaType() == QMetaType::fromType<amf::FlatRecord>()
            ? ClientRecord::from(record, r)
            : !VariantUtil::toMap(record).isEmpty() && ClientRecord::from(VariantUtil::toMap(record), r);
    auto existing = isRecord
                        ? LocalCache::getInstance()->getChatClientById(VariantUtil::toInt(r.value(F::Id)))
                        : QSharedPointer<ChatClient>();
    // Input that is no record and an id nobody registered end in the same error.
    if (!existing) {
        if (error)
            *error = ChatClientError(QStringLiteral("Cannot find client to update"));
        return {};
    }
    existing->takeRecord(r);
    return existing;
}

QSharedPointer<ChatClient> ChatClient::getById(qint32 id) {
    return LocalCache::getInstance()->getChatClientById(id);
}

QSharedPointer<ChatClient> ChatClient::getLocalChatClient() {
    return LocalCache::getInstance()->getLocalChatClient();
}

bool ChatClient::localGroupAllows(int permissionBit) {
    const auto local = getLocalChatClient();
    const auto g = local ? local->group() : nullptr;
    return g && g->permissions()->has(Permissions::Bit(permissionBit));
}

bool ChatClient::localGroupHasTab(int tabBit) {
    const auto local = getLocalChatClient();
    const auto g = local ? local->group() : nullptr;
    return g && g->tabsPermissions()->has(TabsPermissions::Bit(tabBit));
}

// --- taking in a record -------------------------------------------------------------------------

void ChatClient::cacheFields() {
    m_id = VariantUtil::toInt(m_record.value(F::Id));
    m_nickName = VariantUtil::toString(m_record.value(F::Login));
    m_groupName = VariantUtil::toString(m_record.value(F::GroupName));
    const QVariant v = m_record.value(F::Visible);
    // A Bool is taken as it is; any other type, such as the 1 or 0 that setVisible() stores,
    // counts as visible only when isOne() accepts it.
    m_visible = v.typeId() == QMetaType::Bool ? v.toBool() : VariantUtil::isOne(v);
}

void ChatClient::takeRecord(const amf::FlatRecord& record) {
    // The record, the cached fields and the stale marks are all settled before the first signal,
    // because slots read the getters straight away and would otherwise mix old and new values.
    m_record = record;
    m_profileReady = false;
    m_settingsStale = true;
    cacheFields();
    deriveBanFlags();
    newAvatarToken();
    dropAvatarSlots();
    dropGroupSlots();
    emit chatClientAvatarSmallChanged();
    emit chatClientAvatarMediumChanged();
    emit chatClientAvatarMedium2Changed();
    emit chatClientVideoChanged();
    emit chatClientSpeakChanged();
    emit chatClientAudioChanged();
    emit chatClientAllowAudio();
    emit chatClientStatusChanged();
    emit chatClientIsPausedChanged();
    emit chatClientGroupChanged();
    emit chatClientVisibilityChanged();
    emit groupAvatarSmallChange();
    emit mediumAvatarUrlChanged();
    emit profileInfoChanged();
    emit groupBuddySmallChange();
    emit groupBlockedSmallChange();
    emit chatClientOnlineChanged();
    // Profile and settings are parsed on their first read: a room switch takes in thousands of
    // records whose profiles nobody looks at.
    emit settingsObjectChanged();
    emit recordChanged();
    announceSortKeyChanged();
}

void ChatClient::prepareProfileAndSettings() const {
    // The profile goes first: it is marked ready before prepareSettings() may emit, so a slot that
    // reads profile() then does not start the parsing again.
    prepareProfile();
    prepareSettings();
}

void ChatClient::prepareProfile() const {
    m_profile = parsedObject(m_record, F::Profile);
    m_profileReady = true;
}

void ChatClient::prepareSettings() const {
    const QVariantMap settings = parsedObject(m_record, F::Settings);
    m_settingsStale = false;
    ClientSettings* old = m_settings;
    const bool oldHandedOut = m_settingsHandedOut;
    // The client is the parent and so owns the object; the const_cast is needed because the const
    // getters build it on demand.
    m_settings = new ClientSettings(settings, const_cast<ChatClient*>(this));
    // Reset before the signal below, since a slot that calls settings() sets it again and that
    // mark must stay.
    m_settingsHandedOut = false;
    if (!old)
        return;
    // An object nobody was given goes at once; holders of one handed out learn of the new one
    // through the notification and may use the old one until the event loop turns.
    if (oldHandedOut)
        old->deleteLater();
    else
        delete old;
    // The new object is in place and no longer stale, so a slot calling settings() gets it without
    // another rebuild. The very first build returns earlier and stays silent, as there is nothing
    // to replace.
    emit const_cast<ChatClient*>(this)->settingsObjectChanged();
}

void ChatClient::deriveBanFlags() {
    const QDateTime until = VariantUtil::toDateTime(m_record.value(F::BanAudio));
    m_banAudio = until.isValid() && until < TimeSource::instance()->now();
    const QVariant banVideo = m_record.value(F::BanVideo);
    m_banVideo = !VariantUtil::isNone(banVideo) && VariantUtil::isTruthy(banVideo);
}

void ChatClient::announceSortKeyChanged() {
    emit sortKeyChanged();
    emit ChatClientChanges::instance()->sortKeyChanged(this);
}

void ChatClient::newAvatarToken() {
    // Drawn on first use: a room switch takes in thousands of records whose avatars nobody shows.
    m_avatarToken.clear();
}

QString ChatClient::avatarToken() const {
    // Empty means not drawn yet. A drawn token is a number from 0 up to 1 written with six
    // significant digits, 0.123456789 becoming "0.123457", and it stays the same until
    // newAvatarToken() clears it.
    if (m_avatarToken.isEmpty())
        m_avatarToken = QString::number(QRandomGenerator::global()->generateDouble());
    return m_avatarToken;
}

// --- identity and profile ---------------------------------------------------------------------

qint32 ChatClient::id() const {
    return m_id;
}

QString ChatClient::nickName() const {
    return m_nickName;
}

QString ChatClient::nicknameCensored() const {
    return VariantUtil::toString(m_record.value(F::LoginCensored));
}

QString ChatClient::ip() const {
    return VariantUtil::toString(m_record.value(F::Address));
}

QString ChatClient::country() const {
    return VariantUtil::toString(m_record.value(F::CountryName));
}

qint32 ChatClient::allVisitsCounter() const {
    return VariantUtil::toInt(m_record.value(F::CounterAll));
}

qint32 ChatClient::todayVisitsCounter() const {
    return VariantUtil::toInt(m_record.value(F::CounterDaily));
}

QVariantMap ChatClient::profile() const {
    // This rebuilds the settings object too, so the first profile read after a change can raise
    // settingsObjectChanged and retire the object handed out before.
    if (!m_profileReady)
        prepareProfileAndSettings();
    // Set on each read, not at parsing, because setLocalTime() moves the time on without marking
    // the profile stale.
    m_profile.insert(QStringLiteral("moodSetTime"), m_record.value(F::LocalTime));
    return m_profile;
}

QString ChatClient::age() const {
    const qint32 year = VariantUtil::toInt(profile().value(QStringLiteral("yearBirth")));
    if (year <= 0)
        return {};
    // Only the years are subtracted, so the birthday plays no part: with 1990 as the year of
    // birth, the answer is 35 all through 2025.
    return QString::number(TimeSource::instance()->now().toLocalTime().date().year() - year);
}

QString ChatClient::gender() const {
    switch (VariantUtil::toInt(profile().value(QStringLiteral("gender")))) {
    case -1:
        return QStringLiteral("Female");
    case 1:
        return QStringLiteral("Male");
    default:
        return {};
    }
}

QString ChatClient::profileCountry() const {
    const QString c = textOf(profile(), QStringLiteral("country"));
    // The result never exceeds 25 characters: a name of 25 stays whole, one of 26 becomes its
    // first 22 plus three dots.
    return c.size() > 25 ? c.left(22) + QStringLiteral("...") : c;
}

QString ChatClient::city() const {
    return textOf(profile(), QStringLiteral("city"));
}

QString ChatClient::aboutMe() const {
    return textOf(profile(), QStringLiteral("aboutMe"));
}

QString ChatClient::maritalStatus() const {
    return textOf(profile(), QStringLiteral("maritalStatus"));
}

ClientSettings* ChatClient::settings() const {
    if (!m_settings || m_settingsStale)
        prepareSettings();
    // Tells the next prepareSettings() that someone may hold this pointer, so it must use
    // deleteLater() instead of deleting at once. Callers should fetch the object again after
    // settingsObjectChanged.
    m_settingsHandedOut = true;
    return m_settings;
}

qint32 ChatClient::getTimezoneOffset() const {
    return VariantUtil::toInt(m_record.value(F::TimezoneOffset));
}

void ChatClient::setTimezoneOffset(qint32 minutes) {
    m_record.set(F::TimezoneOffset, minutes);
    emit getTimezoneOffsetChanged();
}

QString ChatClient::status() const {
    const QString s = VariantUtil::toString(m_record.value(F::Status));
    if (s == QLatin1String("Available")) {
        // The getter rewrites the mutable record, so record() shows the empty status from now on
        // too; no signal is raised for it.
        m_record.set(F::Status, QString());
        return {};
    }
    return s;
}

void ChatClient::setStatus(const QString& status) {
    m_record.set(F::Status, status);
    emit chatClientStatusChanged();
}

bool ChatClient::visible() const {
    return m_visible;
}

void ChatClient::setVisible(bool visible) {
    m_record.set(F::Visible, visible ? 1 : 0);
    // Kept in step by hand, as cacheFields() does not run here; visible() reads only this copy.
    m_visible = visible;
    emit chatClientVisibilityChanged();
    announceSortKeyChanged();
}

QString ChatClient::groupName() const {
    return m_groupName;
}

void ChatClient::setGroupName(const QString& name) {
    m_record.set(F::GroupName, name);
    // group() looks up by this cached name, so it has to change before the signals that make
    // readers ask for the group again.
    m_groupName = name;
    newAvatarToken();
    dropGroupSlots();
    emit groupAvatarSmallChange();
    emit chatClientGroupChanged();
    emit groupBuddySmallChange();
    emit groupBlockedSmallChange();
    announceSortKeyChanged();
}

QSharedPointer<ChatGroup> ChatClient::group() const {
    // Looked up on each call and not kept, so a group loaded after the client was created is still
    // found.
    return GroupsManager::getInstance()->getGroupByName(groupName());
}

QVariant ChatClient::micImage() const {
    return m_record.value(F::MicImage);
}

bool ChatClient::isLocal() const {
    const auto local = getLocalChatClient();
    // Ids are compared, not pointers, so a separate object built from the local user's record
    // counts as local as well.
    return local && local->id() == id();
}

// --- server events about this user -----------------------------------------------------------

void ChatClient::onProfileChanged(ServerEvent& e) {
    m_record.set(F::Profile, e.body());
    m_profileReady = false;
    const auto room = RoomsManager::getInstance()->currentRoom();
    // Parsed at once only when the sender is known, a room is open and the body holds something;
    // otherwise the first profile() call does it.
    if (e.isSenderChatClientExists() && room && !VariantUtil::isNone(e.body())) {
        prepareProfileAndSettings();
        // Rows showing the mood line redraw.
        room->notifyClientsOnlineChanged();
        room->refreshClients();
    }
    newAvatarToken();
    // Unlike takeRecord(), this leaves the group slots alone.
    dropAvatarSlots();
    emit chatClientAvatarSmallChanged();
    emit chatClientAvatarMediumChanged();
    emit chatClientAvatarMedium2Changed();
    emit mediumAvatarUrlChanged();
    emit profileInfoChanged();
}

void ChatClient::onSettingsChanged(ServerEvent& e) {
    // Parsed on the next read of settings().
    m_record.set(F::Settings, e.body());
    // No signal is raised here: the next settings() call builds the new object and emits
    // settingsObjectChanged if it replaces an earlier one.
    m_settingsStale = true;
}

void ChatClient::onStatusChanged(ServerEvent& e) {
    setStatus(VariantUtil::toString(e.body()));
}

void ChatClient::onVisibilityChanged(ServerEvent& e) {
    m_record.set(F::Visible, e.body());
    // The body is stored as it came, so the visible flag is worked out again by the same rule as
    // for a full record. The other cached fields are merely reread with the values they already
    // have.
    cacheFields();
    emit chatClientVisibilityChanged();
    announceSortKeyChanged();
}

} // namespace brivo
