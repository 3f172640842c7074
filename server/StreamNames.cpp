/*
 * Records which connection owns each stream id and decides from that who may publish under a name.
 * An id goes to the first connection that claims it and stays with it until release(), while a
 * count per connection enforces the limit. mayPublish() is not a pure test, as it can claim an id
 * itself.
 */
#include "server/StreamNames.h"

#include "server/Session.h"

#include <QRegularExpression>

namespace brivo::server {

StreamNames::StreamNames(int idsPerConnection, RefusalSink refused)
    : m_idsPerConnection(idsPerConnection)
    , m_refused(std::move(refused)) {}

bool StreamNames::claim(const QString& id, quint64 connectionId) {
    if (id.isEmpty())
        return true;
    auto it = m_owners.find(id);
    if (it == m_owners.end()) {
        int& held = m_counts[connectionId];
        if (m_idsPerConnection > 0 && held >= m_idsPerConnection) {
            m_refused(QStringLiteral("stream ids"),
                      QStringLiteral("connection %1 holds too many stream ids").arg(connectionId));
            return false;
        }
        ++held;
        m_owners.insert(id, connectionId);
        return true;
    }
    // The owner may claim its id again without being counted twice.
    return it.value() == connectionId;
}

void StreamNames::release(quint64 connectionId) {
    if (!m_counts.remove(connectionId))
        return;
    for (auto it = m_owners.begin(); it != m_owners.end();)
        it = it.value() == connectionId ? m_owners.erase(it) : std::next(it);
}

bool StreamNames::mayPublish(const QString& name, const Session& s) {
    // An id anywhere inside the name blocks other connections. claim() never stores an empty id,
    // which would match every name.
    for (auto it = m_owners.cbegin(); it != m_owners.cend(); ++it)
        if (it.value() != s.connectionId && name.contains(it.key()))
            return false;
    static const QRegularExpression nearId(QStringLiteral(
        "^brivo-([0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12})(-\\d+)?$"));
    // The numeric suffix is left out of the claim, so a name ending in "-2" falls under the same
    // id as the name without it.
    if (const auto m = nearId.match(name); m.hasMatch())
        return claim(m.captured(1), s.connectionId);
    return !s.farId.isEmpty() && name.contains(s.farId);
}

} // namespace brivo::server
