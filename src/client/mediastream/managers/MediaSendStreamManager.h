#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>

namespace brivo {

class ChatClient;
class CommandConnection;
class SendMediaNetStream;

/// The local user's outgoing streams: the public one (for the whole process) and one private stream per
/// voice partner, set up on every connection in that order.
class MediaSendStreamManager : public QObject {
    Q_OBJECT
public:
    explicit MediaSendStreamManager(QObject* parent = nullptr);
    ~MediaSendStreamManager() override;

    SendMediaNetStream* publicStream() const { return m_public; }
    QList<SendMediaNetStream*> privateStreams() const { return m_private; }
    CommandConnection* connection() const { return m_connection; }

    /// Remembers the connection and sets every stream up on it.
    void reset(CommandConnection* connection);
    /// Forgets the connection and closes every stream; private streams stay listed.
    void shutDown();
    /// The session ended: the public stream sends nothing and starts again unpublished on the
    /// connection, which stays; every private stream is closed and dropped.
    void endSession();
    SendMediaNetStream* createPrivateSendStream(const QSharedPointer<ChatClient>& partner);
    void deletePrivateSendStream(SendMediaNetStream* stream);

private:
    SendMediaNetStream* m_public;
    QPointer<CommandConnection> m_connection;
    QList<SendMediaNetStream*> m_private;
};

} // namespace brivo
