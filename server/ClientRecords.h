#pragma once

#include "amf/AmfValue.h"
#include "server/storage/Id.h"

#include <QDateTime>
#include <QString>
#include <functional>

namespace brivo::server {

class ChatStore;
class Rights;
class SessionRegistry;
struct SiteRules;
struct Session;

/// The records the server sends about users and rooms: a user's client record (from his live
/// session, or from his stored account when he is not online) and a room's with its live count.
class ClientRecords {
public:
    /// webBase: what room icon addresses start with (read at each record).
    ClientRecords(ChatStore& store, const SessionRegistry& sessions, const Rights& rights,
                  std::function<QDateTime()> now, std::function<const SiteRules&()> site,
                  const QString& webBase);

    /// Client record of a live session. The network address is filled in only when asked for
    /// (for viewers who may moderate the user).
    amf::Value clientRecord(const Session& session, bool withAddress = false) const;
    /// The same of a stored user who is not online (null when there is no such user).
    amf::Value storedClientRecord(Id userId) const;
    /// The live record when he is online, else the stored one.
    amf::Value clientRecordOf(Id userId) const;
    amf::Value roomRecord(Id roomId) const;
    amf::Value roomsList() const;
    /// Members of the room visible to a viewer (invisible ones only when the viewer may watch them).
    int visibleCount(Id roomId, const Session* viewer) const;

private:
    ChatStore& m_store;
    const SessionRegistry& m_sessions;
    const Rights& m_rights;
    std::function<QDateTime()> m_now;
    std::function<const SiteRules&()> m_site;
    const QString& m_webBase;
};

} // namespace brivo::server
