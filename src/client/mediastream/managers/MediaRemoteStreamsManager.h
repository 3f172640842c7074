#pragma once

#include "chat/client/managers/CommandConnection.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>

namespace brivo {

class ChatClient;
class RemoteMediaNetStream;
class ServerEvent;

/// Decides which members of the current room are played and when their streams end, and keeps
/// the incoming private streams of voice partners. Owned by the stream manager, which calls
/// powerOn at every connection, powerOff at every loss and playChatClients after every room
/// switch. It subscribes to the room's events when created.
class MediaRemoteStreamsManager : public QObject {
    Q_OBJECT
public:
    explicit MediaRemoteStreamsManager(QObject* parent = nullptr);
    ~MediaRemoteStreamsManager() override;

    /// The client's live public stream, created (not played) when there is none; null for the local user.
    RemoteMediaNetStream* getPublicStream(const QSharedPointer<ChatClient>& client);
    bool hasPublicStream(const QSharedPointer<ChatClient>& client) const;
    /// The same over the private streams.
    RemoteMediaNetStream* createPrivateRemoteMediaStream(const QSharedPointer<ChatClient>& client);
    void deletePrivateStream(const QSharedPointer<ChatClient>& client);

    /// Replaces every public stream by those of the members that can produce media.
    void playChatClients(const QList<QSharedPointer<ChatClient>>& members);
    /// Plays again every live stream, public and private (a muted one plays its pictures).
    void powerOn(CommandConnection* connection);
    /// Disposes every stream and forgets the connection.
    void powerOff();
    /// The session ended: every stream is disposed; the connection stays for the next one.
    void endSession();

    CommandConnection* connection() const { return m_connection; }
    /// Live public streams (for diagnostics and tests).
    QList<RemoteMediaNetStream*> publicStreams() const;

signals:
    /// A public stream was created or disposed (screens redraw their marks).
    void publicStreamsChanged();

private:
    using StreamMap = QHash<qint32, RemoteMediaNetStream*>;
    RemoteMediaNetStream* streamFor(StreamMap& map, const QSharedPointer<ChatClient>& client, bool isPrivate);
    /// `departed`: the publisher is gone for good (his windows close at once).
    void disposePublic(qint32 clientId, bool departed);
    static void disposeAll(StreamMap& map);

    void onEnterRoom(ServerEvent& e);
    void onMediaTurnOn(ServerEvent& e);
    void onMediaTurnOff(ServerEvent& e);
    void onUserGone(ServerEvent& e);
    void onUserRemoved(ServerEvent& e);
    void onRepublish(ServerEvent& e);

    QPointer<CommandConnection> m_connection;
    StreamMap m_public;
    StreamMap m_private;
};

} // namespace brivo
