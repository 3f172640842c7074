#pragma once

#include "chat/client/managers/CommandConnection.h"
#include "util/Singleton.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <functional>

namespace brivo {

class Timer;

/// Holds the remote calls made while a lost session comes back: from the loss of the connection
/// until the silent re-login has brought the user into his room again. Sent earlier, they would
/// carry the lost session's token (or reach the new session before it is in the room) and be
/// refused. Released in order with the new session's token and user id in place of the old ones;
/// dropped when the re-login fails or the user logs out. The session start's own calls pass.
class ReloginCallHold : public QObject, public Singleton<ReloginCallHold> {
    Q_OBJECT
public:
    struct Call {
        QString method;
        QVariantList values;
        CommandConnection::ResultCallback onResult;
        CommandConnection::FaultCallback onFault;
        /// Non-empty: the result's list of client records by that name (callForRecords()).
        QString recordList;
    };
    using Sender = std::function<void(const Call& call)>;

    /// At most this many calls wait; older ones go as an undeliverable call does, unanswered.
    static constexpr int MAX_HELD = 500;
    /// After the re-login's reply, the room's return is waited for this long at most.
    static constexpr int RETURN_WAIT_MS = 10000;

    bool isHolding() const { return m_holding; }
    /// True when `method` is to wait now.
    bool holds(const QString& method) const;
    void hold(Call call);
    int heldCount() const { return int(m_held.size()); }
    /// How released calls are sent (the service base installs it).
    void setSender(Sender sender) { m_sender = std::move(sender); }

private:
    friend class Singleton<ReloginCallHold>;
    ReloginCallHold();
    void onDisconnected();
    void release();
    void drop();

    bool m_holding = false;
    bool m_watchingRooms = false;
    QString m_oldToken;
    qint32 m_oldUserId = 0;
    QList<Call> m_held;
    Sender m_sender;
    Timer* m_returnTimer;
};

} // namespace brivo
