/*
 * Plays one user's stream and keeps it running. play() tears down the current IncomingStream
 * through close() and builds a new one; the server's status codes then arrive in onStatus(), which
 * may replay or dispose. A timer compares the media clock between ticks and calls play() again
 * when it stands still. dispose() is final: afterwards play(), playIfNeeded() and mute() return at
 * once.
 */
#include "mediastream/streams/RemoteMediaNetStream.h"
#include "mediastream/streams/IncomingStream.h"

#include "ClientLog.h"
#include "chat/client/Options.h"
#include "chat/client/managers/CommandConnection.h"
#include "chat/client/managers/Red5CommandNetConnectionManager.h"
#include "chat/client/managers/UserVolumes.h"
#include "chat/client/models/ChatClient.h"
#include "media/RemoteMediaPlayer.h"
#include "util/TimeSource.h"

namespace brivo {

RemoteMediaNetStream::RemoteMediaNetStream(const QSharedPointer<ChatClient>& client, bool isPrivate,
                                           QObject* parent)
    : QObject(parent)
    , m_client(client)
    , m_private(isPrivate)
    , m_stallTimer(TimeSource::instance()->createTimer(this)) {
    // Only the pointer follows the manager: "connected" does not start playing, which is left to
    // the callers of play() and playIfNeeded(). While the pointer is null onStallTick() counts
    // nothing, so a lost connection is not taken for a stall.
    auto* owner = Red5CommandNetConnectionManager::getInstance();
    m_connection = owner->currentConnection();
    connect(owner, &Red5CommandNetConnectionManager::connected, this,
            [this, owner] { m_connection = owner->currentConnection(); });
    connect(owner, &Red5CommandNetConnectionManager::disconnected, this, [this] { m_connection = nullptr; });
    m_stallTimer->setInterval(1000);
    connect(m_stallTimer, &Timer::timeout, this, &RemoteMediaNetStream::onStallTick);
    connect(UserVolumes::getInstance(), &UserVolumes::volumeChanged, this, [this](qint32 clientId) {
        if (m_client && m_client->id() == clientId)
            applyVolume();
    });
}

RemoteMediaNetStream::~RemoteMediaNetStream() = default;

// With far id "ab" the public name is "brivo-ab"; the private one for local user 7 is
// "brivo-ab-7", or "brivo-ab-0" without a local client.
QString RemoteMediaNetStream::streamName() const {
    QString name = QStringLiteral("brivo-") + (m_client ? m_client->farId() : QString());
    if (m_private) {
        const auto local = ChatClient::getLocalChatClient();
        name += QLatin1Char('-') + QString::number(local ? local->id() : 0);
    }
    return name;
}

bool RemoteMediaNetStream::isMuted() const {
    return m_muted || (!m_private && Options::getInstance()->isMuted());
}

// Muting without a stream only stores the flag for the next play(); unmuting without one starts
// playing.
void RemoteMediaNetStream::mute(bool muted) {
    if (m_disposed)
        return;
    m_muted = muted;
    // Sound only: the picture of a silenced user goes on.
    if (m_stream)
        applyMute();
    else if (!muted)
        play();
}

void RemoteMediaNetStream::applyMute() {
    if (m_stream)
        m_stream->setAudioMuted(isMuted());
}

void RemoteMediaNetStream::play() {
    if (m_disposed)
        return;
    close();
    // Checked after close(), so a refused play() leaves nothing playing and the stall timer
    // stopped. Private streams skip the canProduceMedia() test.
    if (!m_private && !(m_client && m_client->canProduceMedia()))
        return;
    if (!m_connection || !m_connection->isConnected())
        m_connection = Red5CommandNetConnectionManager::getInstance()->currentConnection();
    if (!m_connection || !m_connection->isConnected())
        return;
    m_stream = IncomingStream::create(m_connection, this);
    if (!m_stream)
        return;
    connect(m_stream, &IncomingStream::netStatus, this, &RemoteMediaNetStream::onStatus);
    if (media::RemoteMediaPlayer* player = m_stream->player()) {
        connect(player, &media::RemoteMediaPlayer::frameShown, this, [this] { setStalled(false); });
        // Others' speaking sign: voice in their decoded sound.
        connect(player, &media::RemoteMediaPlayer::speakingChanged, this, [this, player] {
            if (m_client)
                m_client->setSpeaking(player->speaking());
        });
    }
    applyVolume();
    applyMute();
    emit netStreamChanged();
    // Lets playIfNeeded() notice a new far id: "brivo-a" playing while the client now gives
    // "brivo-b" means playing again.
    m_playing = streamName();
    m_stream->play(m_playing);
    startStallCheck();
}

void RemoteMediaNetStream::playIfNeeded() {
    if (m_disposed)
        return;
    if (m_stream && m_playing == streamName()) {
        startStallCheck();
        return;
    }
    play();
}

void RemoteMediaNetStream::close() {
    m_playing.clear();
    if (m_stream) {
        // m_stream is emptied before netStreamChanged so that listeners read null, and signals are
        // cut before close() so that a status raised by closing cannot re-enter onStatus().
        IncomingStream* stream = std::exchange(m_stream, nullptr);
        stream->disconnect(this);
        stream->close();
        // close() may also run inside this stream's own netStatus signal, by way of onStatus(),
        // where a direct delete would destroy the sender.
        stream->deleteLater(); // a view may still hold it within this turn of the event loop
        if (m_client)
            m_client->setSpeaking(false);
        emit netStreamChanged();
    }
    stopStallCheck();
}

void RemoteMediaNetStream::dispose() {
    if (m_disposed)
        return;
    close();
    Red5CommandNetConnectionManager::getInstance()->disconnect(this);
    m_connection = nullptr;
    m_stallTimer->disconnect(this);
    // Set before the signals below, so a listener answering them with play() or dispose() is
    // turned away.
    m_disposed = true;
    setStalled(false);
    emit disposed();
}

void RemoteMediaNetStream::setStalled(bool stalled) {
    if (stalled == m_stalled)
        return;
    m_stalled = stalled;
    emit stalledChanged();
}

void RemoteMediaNetStream::applyVolume() {
    if (m_stream && m_stream->player() && m_client)
        m_stream->player()->setVolume(UserVolumes::getInstance()->gain(m_client->id()));
}

void RemoteMediaNetStream::onStatus(const QString& code) {
    qCInfo(lcRemoteMediaNetStream).noquote() << "_netStream_receiveStreamHandler. client=" +
                                                    (m_client ? m_client->nicknameCensored() : QString()) +
                                                    ", name=" + streamName() + ", code=" + code;
    if (code == QLatin1String("NetStream.Pause.Notify")) {
        if (!isMuted())
            play(); // the server paused it, not the user
    } else if (code == QLatin1String("NetStream.Play.UnpublishNotify")) {
        dispose();
    }
}

void RemoteMediaNetStream::startStallCheck() {
    if (!m_disposed)
        m_stallTimer->start();
}

void RemoteMediaNetStream::stopStallCheck() {
    m_stallTimer->stop();
}

void RemoteMediaNetStream::onStallTick() {
    // A picture that stops is as frozen as a voice: a camera is watched whether he speaks or not.
    const bool watched = m_client && (m_client->isSpeak() || m_client->video());
    if (!m_connection || !m_stream || !watched) {
        setStalled(false);
        return;
    }
    // With a camera on only the picture's clock counts, since arriving sound would keep time()
    // moving over a frozen picture.
    const double time = m_client->video() ? m_stream->videoTime() : m_stream->time();
    if (time == m_lastTime) {
        qCCritical(lcRemoteMediaNetStream).noquote()
            << "Stall detected. client=" + m_client->nicknameCensored() + ", name=" + streamName();
        setStalled(true);
        // Stalled ticks with no progress between them count 1, 2, 3, then 4, which passes the
        // limit: the fourth one replays and the count starts again at 0.
        if (++m_stallCount > 3) {
            m_stallCount = 0;
            play();
        }
    } else {
        m_stallCount = 0;
        setStalled(false);
    }
    m_lastTime = time;
    if (!m_stallTimer->isActive() && !m_disposed)
        m_stallTimer->start(); // ticks on even when the restart found nothing to play
}

} // namespace brivo
