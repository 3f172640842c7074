#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

namespace brivo {

class ConversationModel;

/// The local user's own messages of one conversation, from typed to taken by the server. Each
/// has a tagged row in the conversation: it goes out when the connection is there and waits
/// while it is not; it is marked failed, with the reason and a way to send it again, when the
/// server refused it or the connection went before the server confirmed it.
class OutgoingMessages : public QObject {
    Q_OBJECT
public:
    using Confirmed = std::function<void()>;
    using Refused = std::function<void(const QString& why)>;
    /// Sends one message to its addressee (0 for the room); calls one of the two when the
    /// outcome is known, or neither.
    using Sender =
        std::function<void(const QString& message, qint32 to, Confirmed confirmed, Refused refused)>;

    OutgoingMessages(ConversationModel* model, Sender sender, QObject* parent = nullptr);

    /// Rows read "Sending…" until the server confirmed (else they look sent at once).
    void setShowSending(bool on) { m_showSending = on; }

    /// Takes a new message and returns the tag its row is to carry; a retry goes to the same
    /// addressee.
    int add(const QString& message, qint32 to = 0);
    /// Sends the message of that tag now, or keeps it waiting for the connection.
    void submit(int tag);
    /// A tap on a failed row: sent again. False when the row is not a failed own message.
    bool retry(int row);
    /// The connection went: what was sent and not confirmed may never have reached the server.
    void connectionLost();
    /// The connection is back: the waiting messages go, or (`send` false) fail with `why`.
    void releaseWaiting(bool send, const QString& why = {});
    /// The messages of that tag failed for the reason given (as a refusal of the server would).
    void fail(int tag, const QString& why);
    /// Forgets every message (the conversation is emptied).
    void clear();

    bool contains(int tag) const { return m_messages.contains(tag); }
    int waitingCount() const { return int(m_waiting.size()); }

signals:
    /// The server refused a message, with its words (the input shows them).
    void refused(const QString& why);

private:
    static bool mustWait();
    void wait(int tag);
    void deliver(int tag);

    ConversationModel* m_model;
    Sender m_sender;
    bool m_showSending = false;
    int m_lastTag = 0;
    quint64 m_generation = 0; ///< outcomes of messages sent before a clear() are dropped
    struct Message {
        QString text;
        qint32 to = 0;
    };
    QHash<int, Message> m_messages; ///< own messages by tag, until the server took them
    QList<int> m_waiting;           ///< tags waiting for the connection, in order
};

} // namespace brivo
