#pragma once

#include "server/CallArgs.h"
#include "server/ClientRecords.h"
#include "server/ConnectionLiveness.h"
#include "server/EventRouter.h"
#include "server/ForcedMoves.h"
#include "server/GuestAccounts.h"
#include "server/LoginGate.h"
#include "server/MediaChanges.h"
#include "server/MemoryReturn.h"
#include "server/NameIndex.h"
#include "server/QuickReturns.h"
#include "server/RefusalLog.h"
#include "server/Rights.h"
#include "server/RoomCounts.h"
#include "server/SendRates.h"
#include "server/ServerLimits.h"
#include "server/SessionRegistry.h"
#include "server/SiteRules.h"
#include "server/StreamNames.h"
#include "storage/Id.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

#include "rtmp/ServerApplication.h"
#include <QSet>

namespace brivo::server {

class ChatStore;
class CountryLookup;

/// Who made a call.
struct CallContext {
    quint64 connectionId = 0;
    QString address;     ///< peer's network address
    bool secure = false; ///< the call came over TLS
};

/// What a remote method answers: a value (`_result`) or a refusal (`_error`, logged).
struct CallResult {
    bool ok = true;
    amf::Value value = amf::Value::null();
    QString error;
    static CallResult of(const amf::Value& v) { return {true, v, {}}; }
    static CallResult refuse(const QString& why) { return {false, amf::Value::null(), why}; }
};

/// Where the application asks the transport to act on a connection.
class ConnectionControl {
public:
    virtual ~ConnectionControl() = default;
    virtual void closeConnection(quint64 connectionId) = 0;
};

/// The chat application without its transport: sessions, rooms, the remote methods of the six
/// service families and the event fan-out. Every remote method is one handler in a table.
class ChatCore : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<CallResult(const CallContext&, CallArgs&)>;
    /// Answers a call, now or later (on this thread).
    using Reply = std::function<void(const CallResult&)>;
    /// A method whose work goes off this thread (password checks) and answers through reply.
    using AsyncHandler = std::function<void(const CallContext&, CallArgs&, Reply reply)>;

    ChatCore(ChatStore& store, EventSink& sink, ConnectionControl& control, const ServerLimits& limits = {},
             QObject* parent = nullptr);
    ~ChatCore() override;

    /// Runs one remote call and answers it through done, at once or later. Unknown methods and bad
    /// arguments are refused and logged, never fatal.
    void call(const CallContext& context, const QString& method, const amf::ValueList& args, Reply done);
    /// A connection was accepted (its keep-alive clock and its time to log in start).
    void connectionOpened(quint64 connectionId);
    /// Data arrived on the connection: it is alive, whatever the data is.
    void connectionActive(quint64 connectionId);
    /// The connection went: a user still logged in on it times out of his room.
    void connectionClosed(quint64 connectionId);
    bool hasMethod(const QString& method) const { return m_methods.contains(method); }
    /// Whether a call with these arguments passes the method's checks of count and kinds, which
    /// come before any handler runs; why tells the failure.
    bool acceptsArguments(const QString& method, const amf::ValueList& args, QString* why = nullptr) const;

    // Shared by the method families.
    ChatStore& store() { return m_store; }
    SessionRegistry& sessions() { return m_sessions; }
    EventRouter& events() { return m_events; }
    /// Every client hears a room's count when it changes; members moving tell it by themselves,
    /// a member's visibility is told here.
    RoomCounts& roomCounts() { return m_roomCounts; }
    ConnectionControl& control() { return m_control; }
    /// What decides who may play and publish changed: the media are asked about it again.
    MediaChanges& media() { return m_mediaChanges; }
    /// Group rights, ruling, who-can settings, blocks and what a session may publish.
    const Rights& rights() const { return m_rights; }
    /// Re-reads the cached parts of his settings (whoCanViewWebcam) after a save.
    void settingsChanged(Session* session);
    void addMethod(const char* name, const char* shape, Handler handler);
    void addAsyncMethod(const char* name, const char* shape, AsyncHandler handler);
    const ServerLimits& limits() const { return m_limits; }
    LoginGate& logins() { return m_logins; }
    /// How fast each session may send messages and the other calls that reach other users.
    SendRates& rates() { return m_rates; }
    /// The site options the server acts on (bad words, countries, the message limit).
    const SiteRules& site() const;
    /// Options changed: the rules are read again (and the country database reopened).
    void siteOptionsChanged();
    /// Ends the sessions of users whose group no longer has the right to use the chat (after a
    /// change of group rights or of a user's group), as a kick does.
    void endSessionsWithoutChatRight();
    /// The country of a network address ("unknown" for local ones or without a database).
    QString countryOf(const QString& address) const;
    /// Refusals logged once per interval with a count (floods of refusals), refused logins also
    /// in the moderation log.
    RefusalLog& refusals() { return m_refusals; }

    /// The name rules (NameRules): 1 to 20 characters, no control, format, separator or markup
    /// characters, no leading or trailing blanks.
    static bool isValidNickname(const QString& nickname);
    /// The accounts' names by look-alike keys (a new account's name joins it).
    NameIndex& names() { return m_names; }
    /// Starts a session for userId on the calling connection, ending the user's earlier one and
    /// whatever session the connection had.
    Session* startSession(const CallContext& context, Id userId, double timezoneOffset);

    /// Current time (UTC), shiftable by tests.
    QDateTime now() const;
    void advanceClock(qint64 ms);
    /// Web server address that room icon addresses start with.
    void setWebBase(const QString& base) { m_webBase = base; }
    QString webBase() const { return m_webBase; }
    /// Logins and registrations only over TLS: a password digest or a fresh token never
    /// crosses a plain connection.
    void setSecureLoginsOnly(bool on) { m_secureLoginsOnly = on; }
    bool secureLoginsOnly() const { return m_secureLoginsOnly; }
    /// Whether a login or registration on this call's connection is refused for want of TLS.
    bool refusesPlainLogin(const CallContext& context) const { return m_secureLoginsOnly && !context.secure; }
    static inline const QString SECURE_LOGINS_ONLY =
        QStringLiteral("This server takes logins over secure connections only (rtmps://).");

    /// The session of a call that names a token and a user id (token and connection must match).
    Session* authorize(const CallContext& context, const CallArgs& args, int tokenIndex, int userIndex);
    /// The session logged in on the calling connection (for methods without a token).
    Session* sessionOf(const CallContext& context) const;

    /// Re-reads the user's stored fields and active bans into the session.
    void refreshSession(Session* session);

    /// The client and room records sent about users and rooms.
    const ClientRecords& records() const { return m_records; }

    /// Moves the session out of its room, telling everyone with type (leave, time-out, log-out).
    void leaveRoom(Session* session, const char* type, const amf::Value& body);
    /// Ends the session: leaves the room with type (none when null) and forgets the token. A
    /// guest's account ends with it, unless the session was lost with its connection (type
    /// "notification.user.timedout"): then it is kept a while for the guest's silent re-login.
    void endSession(Session* session, const char* type);
    /// Guests' accounts, kept a while for a lost guest's silent re-login.
    GuestAccounts& guests() { return m_guests; }
    /// Sends a moderation event about target to his room's members, the moderator and the target;
    /// targetBody (when given) replaces body in the target's own copy.
    void sendModeration(const char* type, const Session& moderator, const Session& target,
                        const amf::Value& body, const amf::Value& targetBody = {});

    /// True when this entry is the user's quick return to the room his lost session was in.
    bool isQuickReturn(Id userId, Id roomId) {
        return m_quickReturns.takeReturn(userId, roomId, now().toMSecsSinceEpoch());
    }
    /// Rooms forced-move targets may enter regardless of password and size.
    ForcedMoves& forcedMoves() { return m_forcedMoves; }

    /// Who holds which stream id, and which stream names a session may publish.
    StreamNames& streamNames() { return m_streamNames; }

    /// The connections' last data and login time: the keep-alive and the login time-out.
    ConnectionLiveness& liveness() { return m_liveness; }

signals:
    /// Microphone bans or gags changed (moderation reschedules its expiry timer).
    void bansChanged();
    /// After every clock shift by a test.
    void clockAdvanced();

private:
    void endSession(Session* session, const char* type, bool accountContinues);

    ChatStore& m_store;
    SessionRegistry m_sessions;
    EventRouter m_events;
    RoomCounts m_roomCounts;
    ConnectionControl& m_control;
    struct Method {
        const char* shape;
        Handler handler;
        AsyncHandler async;
    };
    QHash<QString, Method> m_methods;
    ServerLimits m_limits;
    LoginGate m_logins;
    MemoryReturn m_memory;
    RefusalLog m_refusals;
    ForcedMoves m_forcedMoves;
    StreamNames m_streamNames;
    NameIndex m_names;
    Rights m_rights;
    ClientRecords m_records;
    SendRates m_rates;
    MediaChanges m_mediaChanges;
    ConnectionLiveness m_liveness;
    GuestAccounts m_guests;
    QuickReturns m_quickReturns;
    qint64 m_clockOffsetMs = 0;
    QString m_webBase;
    mutable std::optional<SiteRules> m_site;
    mutable std::unique_ptr<CountryLookup> m_countries;
    bool m_secureLoginsOnly = false;
};

/// Registration of each family's handlers (one file per family).
void registerClientMethods(ChatCore& core);
void registerRoomMethods(ChatCore& core);
void registerModerationMethods(ChatCore& core);
void registerDataMethods(ChatCore& core);
void registerGroupAndProfileMethods(ChatCore& core);
void registerSiteMethods(ChatCore& core);

} // namespace brivo::server
