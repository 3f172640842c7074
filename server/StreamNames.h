#pragma once

#include <QHash>
#include <QString>
#include <functional>

namespace brivo::server {

struct Session;

/// Who holds which stream id. A stream id (a near id, or a far id a user announces) belongs to
/// the first connection that publishes or announces it, so nobody can take over another user's
/// stream name; a connection's ids go with it.
class StreamNames {
public:
    /// Tells a refusal worth logging (a connection past its allowance).
    using RefusalSink = std::function<void(const QString& key, const QString& line)>;

    /// idsPerConnection 0: no bound.
    StreamNames(int idsPerConnection, RefusalSink refused);

    /// False when another connection holds the id, or this one holds its allowance already.
    bool claim(const QString& id, quint64 connectionId);
    /// A stream name the session may publish: one with a near id ("brivo-" + a new unique id,
    /// optionally "-" + partner id) that no other connection holds, or one containing the
    /// session's own far id, and never one containing an id another connection holds.
    bool mayPublish(const QString& name, const Session& session);
    /// The connection went: its ids are free.
    void release(quint64 connectionId);

private:
    int m_idsPerConnection;
    RefusalSink m_refused;
    QHash<QString, quint64> m_owners; ///< id -> owning connection
    QHash<quint64, int> m_counts;     ///< connection -> how many it holds
};

} // namespace brivo::server
