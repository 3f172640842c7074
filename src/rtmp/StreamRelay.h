#pragma once

#include "Message.h"
#include "ServerConnection.h"
#include "StreamTap.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>

namespace brivo::rtmp {

class RtmpServer;

/// Live relay by stream name: one publisher, any number of players. Media is fanned out without
/// re-encoding; metadata, codec configuration and the pictures since the last key frame are kept
/// so that a late player starts cleanly at that key frame and decodes up to live.
class StreamRelay : public QObject {
    Q_OBJECT
public:
    using TapProvider =
        std::function<std::shared_ptr<StreamTap>(ServerConnection* publisher, const QString& name)>;

    explicit StreamRelay(RtmpServer* server);
    ~StreamRelay() override;

    /// A tap for one name (null removes it); it sees the current and later publications.
    void setTap(const QString& name, std::shared_ptr<StreamTap> tap);
    /// Asked at each publish start for streams without a fixed tap (e.g. recording by name pattern).
    void setTapProvider(TapProvider provider) { m_tapProvider = std::move(provider); }

    /// Test control: while off, the stream's media reaches no player (a stalled relay); the
    /// publisher and the tap go on. Players start again at the next key frame.
    void setForwarding(const QString& name, bool on);
    bool isForwarding(const QString& name) const { return !m_held.contains(name); }

    /// Asks the application again about the publications and players that affected selects
    /// (null: all): a publication without media left ends (its players hear UnpublishNotify),
    /// a player who may no longer play is stopped with "NetStream.Play.Stop" and gets nothing
    /// more, and the video of each player follows allowPlayVideo.
    using Affected = std::function<bool(ServerConnection* publisher, ServerConnection* player)>;
    void recheck(const Affected& affected = {});
    /// Ends the name's publication from the server's side; the publisher hears the reason.
    void endPublication(const QString& name, const QString& reason);
    /// The connection publishing the name, if any.
    ServerConnection* publisherOf(const QString& name) const;

    bool isPublished(const QString& name) const;
    QStringList publishedNames() const;
    int playerCount(const QString& name) const;
    /// Bytes queued for one player above which its media is dropped until the next key frame.
    static constexpr qint64 MaxPlayerBacklog = 8 << 20;
    /// Cap of the late-joiner cache (frames since the last key frame).
    static constexpr qsizetype MaxGopBytes = 4 << 20;

signals:
    void publishStarted(const QString& name, brivo::rtmp::ServerConnection* publisher);
    void publishStopped(const QString& name);

private:
    friend class ServerConnection;
    struct Player {
        QPointer<ServerConnection> connection;
        quint32 streamId = 0;
        bool paused = false;
        bool audio = true;
        bool video = true;
        bool waitingKey = true;   ///< video held until a key frame (or the cache) reaches it
        bool videoAllowed = true; ///< the application lets it see the video
    };
    struct Stream {
        QString name;
        QPointer<ServerConnection> publisher;
        quint32 publisherStreamId = 0;
        std::shared_ptr<StreamTap> tap;
        QByteArray metadata; ///< AMF0 body "onMetaData", values
        Message videoConfig, audioConfig;
        bool hasVideoConfig = false, hasAudioConfig = false;
        QList<Message> gop;
        qsizetype gopBytes = 0;
        quint32 lastTimestamp = 0; ///< of the latest media message
        QList<Player> players;
        MediaKinds media; ///< what of the publication is relayed
    };

    // Called by ServerConnection.
    bool publish(ServerConnection* c, quint32 streamId, const QString& name);
    void play(ServerConnection* c, quint32 streamId, const QString& name);
    void pause(ServerConnection* c, quint32 streamId, bool paused);
    void setReceive(ServerConnection* c, quint32 streamId, bool audio, bool on);
    void onPublisherMessage(ServerConnection* c, const Message& m);
    void stop(ServerConnection* c, quint32 streamId);
    void removeConnection(ServerConnection* c);

    Stream* publishedBy(ServerConnection* c, quint32 streamId);
    void unpublish(Stream& s);
    void startPlayer(Stream& s, Player& p);
    void sendTo(Player& p, const Message& m, bool held = false);
    void dropIfUnused(const QString& name);
    /// Ends a publication from the server's side; the publisher hears why.
    void endPublication(Stream& s, const QString& reason);
    /// Stops players[index] of the stream with "NetStream.Play.Stop" and removes it.
    void stopPlayer(Stream& s, qsizetype index);
    /// Applies allowPlay and allowPlayVideo to the player; false when it was stopped.
    bool applyPlayRight(Stream& s, qsizetype index);

    RtmpServer* m_server;
    QHash<QString, Stream> m_streams;
    QHash<QString, std::shared_ptr<StreamTap>> m_fixedTaps;
    TapProvider m_tapProvider;
    QSet<QString> m_held;
};

} // namespace brivo::rtmp
