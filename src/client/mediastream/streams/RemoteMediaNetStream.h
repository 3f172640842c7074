#pragma once

#include "chat/client/managers/CommandConnection.h"
#include "chat/client/models/StreamControl.h"

#include <QObject>
#include <QPointer>
#include <QSharedPointer>

namespace brivo {

class ChatClient;
class IncomingStream;
class Timer;

/// One publisher's stream played by the local user: a room member's public stream ("brivo-" + his
/// far id) or a voice partner's private one ("brivo-" + far id + "-" + the local id). Its sound can
/// be muted locally (the pictures go on); it restarts itself after four stalled seconds while its
/// user speaks or shows his camera, follows the command connection, and once disposed is never
/// used again.
class RemoteMediaNetStream : public QObject, public RemoteStreamControl {
    Q_OBJECT
    Q_PROPERTY(brivo::IncomingStream* netStream READ netStream NOTIFY netStreamChanged)
    Q_PROPERTY(bool stalled READ isStalled NOTIFY stalledChanged)
public:
    RemoteMediaNetStream(const QSharedPointer<ChatClient>& client, bool isPrivate, QObject* parent = nullptr);
    ~RemoteMediaNetStream() override;

    /// Built afresh from the client's far id at each call.
    QString streamName() const;
    bool isPrivate() const { return m_private; }
    QSharedPointer<ChatClient> chatClient() const { return m_client; }

    /// The local pause, or for a public stream the process-wide mute as well.
    bool isMuted() const override;
    void mute(bool muted) override;
    /// Plays the stream from scratch when it may: closes the current one first.
    void play();
    /// Plays unless the stream already plays under the name the client now has: a second turn-on
    /// (microphone and camera share the stream) leaves a running picture alone.
    void playIfNeeded();
    void close();
    void dispose();
    /// The publisher left (room, session, moderation) or switched everything off: views close.
    void markDeparted() { m_departed = true; }
    bool isDeparted() const { return m_departed; }
    /// The connection to play on from now; the manager hands it over before powering on.
    void setConnection(CommandConnection* connection) { m_connection = connection; }

    IncomingStream* netStream() const { return m_stream; }
    bool isDisposed() const { return m_disposed; }
    int stallCount() const { return m_stallCount; }
    /// The stream is said to play but its picture (or, without camera, its sound) stopped.
    bool isStalled() const { return m_stalled; }

signals:
    void netStreamChanged();
    void stalledChanged();
    void disposed();

private:
    void onStatus(const QString& code);
    /// The user's own volume onto the current stream's player.
    void applyVolume();
    void onStallTick();
    void startStallCheck();
    void stopStallCheck();
    void setStalled(bool stalled);
    void applyMute();

    QSharedPointer<ChatClient> m_client;
    bool m_private;
    QPointer<CommandConnection> m_connection;
    bool m_muted = false;
    IncomingStream* m_stream = nullptr;
    double m_lastTime = 0;
    int m_stallCount = 0;
    Timer* m_stallTimer;
    bool m_disposed = false;
    bool m_departed = false;
    bool m_stalled = false;
    QString m_playing; ///< the name the current underlying stream plays
};

} // namespace brivo
