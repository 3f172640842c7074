#pragma once

#include "chat/client/managers/CommandConnection.h"
#include "mediastream/managers/StreamControl.h"

#include <QObject>
#include <QPointer>
#include <QSharedPointer>

namespace brivo {

class ChatClient;
class IncomingStream;
class Timer;

/// One publisher's stream played by the local user: a room member's public stream ("brivo-" + his
/// far id) or a voice partner's private one ("brivo-" + far id + "-" + the local id). It can be
/// paused locally, restarts itself after four stalled seconds while its user speaks, follows the
/// command connection, and once disposed is never used again.
class RemoteMediaNetStream : public QObject, public RemoteStreamControl {
    Q_OBJECT
    Q_PROPERTY(brivo::IncomingStream* netStream READ netStream NOTIFY netStreamChanged)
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
    void close();
    void dispose();

    IncomingStream* netStream() const { return m_stream; }
    bool isDisposed() const { return m_disposed; }
    int stallCount() const { return m_stallCount; }

signals:
    void netStreamChanged();

private:
    void onStatus(const QString& code);
    /// The user's own volume onto the current stream's player.
    void applyVolume();
    void onStallTick();
    void startStallCheck();
    void stopStallCheck();

    QSharedPointer<ChatClient> m_client;
    bool m_private;
    QPointer<CommandConnection> m_connection;
    bool m_muted = false;
    IncomingStream* m_stream = nullptr;
    double m_lastTime = 0;
    int m_stallCount = 0;
    Timer* m_stallTimer;
    bool m_disposed = false;
};

} // namespace brivo
