/*
 * Builds the AMF values that describe users and rooms to clients. A user is looked up among the
 * live sessions first; failing that, a temporary Session is filled from the stored row, so both
 * kinds pass through the same field builder. Room records start from the stored row and get a
 * count taken from the sessions in the room. Clock, site rules and counts are read again for each
 * record, so nothing here goes stale.
 */
#include "server/ClientRecords.h"

#include "server/Rights.h"
#include "server/SessionRegistry.h"
#include "server/SiteRules.h"
#include "server/storage/ChatStore.h"

namespace brivo::server {

using amf::Value;

// The store, sessions, rights and webBase are kept as references, so they must outlive this
// object; a temporary string for webBase would dangle.
ClientRecords::ClientRecords(ChatStore& store, const SessionRegistry& sessions, const Rights& rights,
                             std::function<QDateTime()> now, std::function<const SiteRules&()> site,
                             const QString& webBase)
    : m_store(store)
    , m_sessions(sessions)
    , m_rights(rights)
    , m_now(std::move(now))
    , m_site(std::move(site))
    , m_webBase(webBase) {}

// An absent or null column becomes an empty string value, not an AMF null.
static Value textOr(const QVariant& v) {
    return Value::string(v.toString());
}

Value ClientRecords::clientRecord(const Session& s, bool withAddress) const {
    const QDateTime t = m_now();
    // A ban holds only while its end is strictly later than now; an unset end means no ban.
    const bool audioBanned = s.audioBanUntil.isValid() && s.audioBanUntil > t;
    const bool videoBanned = s.videoBanUntil.isValid() && s.videoBanUntil > t;
    const bool textBanned = s.textBanUntil.isValid() && s.textBanUntil > t;
    // The user's wall-clock time, as a date whose UTC fields read as his local time.
    const QDateTime local = t.addSecs(static_cast<qint64>(-s.timezoneOffset * 60));
    // The offset is in minutes, UTC minus local: -120 gives t plus 7200 seconds. The status is
    // censored here, but loginCensored is sent as it stands, so whoever fills the Session must
    // have censored it.
    return Value::object({
        {"id", Value::number(s.userId.toDouble())},
        {"login", Value::string(s.login)},
        {"loginCensored", Value::string(s.loginCensored)},
        {"address", Value::string(withAddress ? s.address : QString())},
        {"country_name", Value::string(m_site().countryFromIp ? s.country : QString())},
        {"status", Value::string(m_site().badWords.censorText(s.status))},
        {"visible", Value::integer(s.visible ? 1 : 0)},
        {"group_name", textOr(s.row.value("group_name"))},
        {"profile", textOr(s.row.value("profile"))},
        {"settings", textOr(s.row.value("settings"))},
        {"counter_all", Value::integer(s.row.value("counter_all").toInt())},
        {"counter_daily", Value::integer(s.row.value("counter_daily").toInt())},
        {"localTime", Value::date(local)},
        {"getTimezoneOffset", Value::number(s.timezoneOffset)},
        {"micImage", Value::string(QString())},
        {"audio", Value::integer(s.audio ? 1 : 0)},
        {"video", Value::integer(s.video ? 1 : 0)},
        {"speak", Value::integer(s.speak ? 1 : 0)},
        {"cirrus", Value::string(s.farId)},
        {"ban_audio", audioBanned ? Value::date(s.audioBanSince) : Value::null()},
        {"ban_video", Value::boolean(videoBanned)},
        {"banText", Value::boolean(textBanned)},
    });
}

Value ClientRecords::storedClientRecord(Id userId) const {
    Session offline;
    offline.userId = userId;
    const auto row = m_store.users().byId(userId);
    if (!row)
        return Value::null();
    offline.row = *row;
    offline.login = row->value("login").toString();
    offline.loginCensored = row->value("loginCensored").toString();
    // Accounts without a separate display name show their login, which then passes the word filter
    // below like any other.
    if (offline.loginCensored.isEmpty())
        offline.loginCensored = offline.login;
    offline.loginCensored = m_site().badWords.censorText(offline.loginCensored);
    offline.status = row->value("status").toString();
    // The default 1 applies only when the column is absent; a null value reads as 0, hidden.
    offline.visible = row->value("visible", 1).toInt() != 0;
    Value record = clientRecord(offline);
    // Lists of buddies and blocked users show who is not there (older clients ignore it).
    record.setMember(QStringLiteral("online"), Value::boolean(false));
    return record;
}

Value ClientRecords::clientRecordOf(Id userId) const {
    if (const Session* s = m_sessions.byUser(userId))
        return clientRecord(*s);
    return storedClientRecord(userId);
}

static void addLiveCount(Value& room, int count) {
    room.setMember(QStringLiteral("clientsCount"), Value::integer(count));
}

Value ClientRecords::roomRecord(Id roomId) const {
    const auto row = m_store.rooms().byId(roomId, m_webBase);
    if (!row)
        return Value::null();
    Value v = Value::fromVariant(*row);
    // With no viewer the count leaves out invisible members, so the record gives nobody's hidden
    // presence away.
    addLiveCount(v, visibleCount(roomId, nullptr));
    return v;
}

Value ClientRecords::roomsList() const {
    amf::ValueList list;
    for (const QVariant& r : m_store.rooms().all(m_webBase)) {
        Value v = Value::fromVariant(r);
        addLiveCount(v, visibleCount(r.toMap().value("id").toLongLong(), nullptr));
        list.append(v);
    }
    return Value::array(list);
}

int ClientRecords::visibleCount(Id roomId, const Session* viewer) const {
    // The null test must come first, as the group is read through viewer. With three visible
    // members and one invisible, a null viewer gets 3, and the invisible member himself gets 4.
    const bool seesAll = viewer && (m_rights.groupPermissions(viewer->groupId) & AllowWatchInvisible);
    int n = 0;
    for (const Session* s : m_sessions.inRoom(roomId))
        if (s->visible || seesAll || s == viewer)
            ++n;
    return n;
}

} // namespace brivo::server
