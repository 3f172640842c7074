/*
 * Passes what one connection publishes under a name to the connections playing that name. An entry
 * in m_streams is made by whichever comes first, publisher or player, and dropIfUnused() erases it
 * once it has neither. Publisher messages enter through onPublisherMessage(), which updates the
 * cache of metadata, codec headers and recent video, then go through sendTo() to each player and
 * finally to the tap. A late player gets that cache from startPlayer(). Loops over m_streams
 * collect the touched names and erase entries afterwards, because erasing inside them would break
 * the iteration.
 */
#include "StreamRelay.h"

#include "Command.h"
#include "RtmpLog.h"
#include "RtmpServer.h"
#include "ServerConnection.h"

#include "amf/Amf0.h"

namespace brivo::rtmp {

namespace {

// A payload starting 0x17 0x00 matches: 0x17 & 0x0F is 7 and the second byte is 0. One starting
// 0x17 0x01 carries a picture and does not. The message type is left to the caller to check.
bool isVideoConfig(const Message& m) {
    // AVC (codec 7) sequence header: AVCPacketType 0.
    return m.payload.size() >= 2 && (quint8(m.payload[0]) & 0x0F) == 7 && m.payload[1] == 0;
}

// With a first byte of 0xAF, 0xAF >> 4 is 10, so 0xAF 0x00 is a header and 0xAF 0x01 is sound.
bool isAudioConfig(const Message& m) {
    // AAC (format 10) AudioSpecificConfig: AACPacketType 0.
    return m.payload.size() >= 2 && (quint8(m.payload[0]) >> 4) == 10 && m.payload[1] == 0;
}

// The high four bits hold the frame type: 0x17 gives 1, a key frame, and 0x27 gives 2, a frame
// that depends on others. An AVC header is also marked 1, so it has to be excluded or a waiting
// player would start on it without a picture.
bool isKeyFrame(const Message& m) {
    return m.typeId == MessageType::Video && !m.payload.isEmpty() && (quint8(m.payload[0]) >> 4) == 1 &&
           !isVideoConfig(m);
}

quint32 csidFor(quint8 type) {
    if (type == MessageType::Audio)
        return ChunkStream::Audio;
    if (type == MessageType::Video)
        return ChunkStream::Video;
    return ChunkStream::StreamCommand;
}

amf::MemberList details(const QString& name) {
    return {{QStringLiteral("details"), amf::Value::string(name)}};
}

} // namespace

StreamRelay::StreamRelay(RtmpServer* server)
    : QObject(server)
    , m_server(server) {}

StreamRelay::~StreamRelay() = default;

// The tap is remembered for later publications and also swapped on a running one: the old tap is
// told of a stop, the new one of a start, and the same tap given again hears neither. A null tap
// leaves the running publication without one, as the provider is asked only in publish().
void StreamRelay::setTap(const QString& name, std::shared_ptr<StreamTap> tap) {
    if (tap)
        m_fixedTaps.insert(name, tap);
    else
        m_fixedTaps.remove(name);
    auto it = m_streams.find(name);
    if (it == m_streams.end() || !it->publisher)
        return;
    if (it->tap && it->tap != tap)
        it->tap->onPublishStop(name);
    if (tap && it->tap != tap)
        tap->onPublishStart(name);
    it->tap = tap;
}

bool StreamRelay::isPublished(const QString& name) const {
    const auto it = m_streams.constFind(name);
    return it != m_streams.constEnd() && it->publisher;
}

QStringList StreamRelay::publishedNames() const {
    QStringList out;
    for (const Stream& s : m_streams) {
        if (s.publisher)
            out.append(s.name);
    }
    return out;
}

int StreamRelay::playerCount(const QString& name) const {
    const auto it = m_streams.constFind(name);
    return it == m_streams.constEnd() ? 0 : int(it->players.size());
}

StreamRelay::Stream* StreamRelay::publishedBy(ServerConnection* c, quint32 streamId) {
    for (Stream& s : m_streams) {
        if (s.publisher == c && s.publisherStreamId == streamId)
            return &s;
    }
    return nullptr;
}

// All refusals come before the entry is inserted, so a refused publish leaves no empty stream
// behind. An entry without a publisher is no obstacle: it holds players waiting for the name.
bool StreamRelay::publish(ServerConnection* c, quint32 streamId, const QString& name) {
    if (publishedBy(c, streamId))
        return false; // one publication per stream id
    auto it = m_streams.find(name);
    if (it != m_streams.end() && it->publisher)
        return false;
    if (!m_server->application()->allowPublish(c, name))
        return false;
    const MediaKinds media = m_server->application()->publishedMedia(c, name);
    if (!media.any())
        return false;
    if (it == m_streams.end()) {
        it = m_streams.insert(name, Stream{});
        it->name = name;
    }
    Stream& s = *it;
    s.publisher = c;
    s.publisherStreamId = streamId;
    s.media = media;
    // Assigned rather than clear()ed: the count of a payload the I/O threads also held drops
    // here, where ThreadSanitizer sees it, not inside libQt6Core.
    s.metadata = QByteArray();
    s.hasVideoConfig = s.hasAudioConfig = false;
    s.gop.clear();
    s.gopBytes = 0;
    s.lastTimestamp = 0;
    // A tap fixed with setTap() wins; the provider is asked only when there is none.
    s.tap = m_fixedTaps.value(name);
    if (!s.tap && m_tapProvider)
        s.tap = m_tapProvider(c, name);
    qCDebug(lcRtmpRelay) << "publish" << name << "by connection" << c->id();
    if (s.tap)
        s.tap->onPublishStart(name);
    // Players who waited for the name are asked about again now that its publisher is known.
    for (qsizetype i = s.players.size() - 1; i >= 0; --i)
        if (s.players[i].connection)
            applyPlayRight(s, i);
    for (Player& p : s.players) {
        if (!p.connection)
            continue;
        // Nothing of the new publication has been sent yet, and video can only be decoded from a
        // key frame on.
        p.waitingKey = true;
        p.connection->sendUserControl(UserControlEvent::StreamBegin, p.streamId);
        p.connection->sendStatus(p.streamId, QStringLiteral("status"),
                                 QStringLiteral("NetStream.Play.PublishNotify"),
                                 name + QStringLiteral(" is now published."), details(name));
    }
    emit publishStarted(name, c);
    return true;
}

// Ends the publication but keeps the players, who then wait for the name to be published again.
// The entry stays even if it is empty, so the caller must follow up with dropIfUnused() once it is
// out of any loop over m_streams.
void StreamRelay::unpublish(Stream& s) {
    const QString name = s.name;
    qCDebug(lcRtmpRelay) << "unpublish" << name;
    if (s.tap) {
        // Taken out of the stream before the call, so that the stream no longer refers to the tap
        // while it handles the stop.
        std::shared_ptr<StreamTap> tap = std::move(s.tap);
        s.tap.reset();
        tap->onPublishStop(name);
    }
    s.publisher = nullptr;
    // removeConnection() relies on this reset: an id other than 0 beside a null publisher means a
    // publication whose connection vanished before it was ended.
    s.publisherStreamId = 0;
    // Assigned rather than clear()ed: the count of a payload the I/O threads also held drops
    // here, where ThreadSanitizer sees it, not inside libQt6Core.
    s.metadata = QByteArray();
    s.hasVideoConfig = s.hasAudioConfig = false;
    s.gop.clear();
    s.gopBytes = 0;
    for (Player& p : s.players) {
        if (!p.connection)
            continue;
        p.connection->sendUserControl(UserControlEvent::StreamEof, p.streamId);
        p.connection->sendStatus(p.streamId, QStringLiteral("status"),
                                 QStringLiteral("NetStream.Play.UnpublishNotify"),
                                 name + QStringLiteral(" is now unpublished."), details(name));
    }
    emit publishStopped(name);
}

void StreamRelay::play(ServerConnection* c, quint32 streamId, const QString& name) {
    // A stream id does one thing at a time, so whatever it played or published ends first, even
    // when the new request is then refused.
    stop(c, streamId);
    if (name.isEmpty() || !m_server->application()->allowPlay(c, name)) {
        c->sendStatus(streamId, QStringLiteral("error"), QStringLiteral("NetStream.Play.Failed"),
                      QStringLiteral("Playing %1 is not allowed.").arg(name), details(name));
        return;
    }
    auto it = m_streams.find(name);
    if (it == m_streams.end()) {
        it = m_streams.insert(name, Stream{});
        it->name = name;
    }
    Stream& s = *it;
    c->sendUserControl(UserControlEvent::StreamBegin, streamId);
    c->sendStatus(streamId, QStringLiteral("status"), QStringLiteral("NetStream.Play.Reset"),
                  QStringLiteral("Playing and resetting %1.").arg(name), details(name));
    c->sendStatus(streamId, QStringLiteral("status"), QStringLiteral("NetStream.Play.Start"),
                  QStringLiteral("Started playing %1.").arg(name), details(name));
    Player p;
    p.connection = c;
    p.streamId = streamId;
    // Asked apart from allowPlay(), so a connection may be let in for the sound alone.
    p.videoAllowed = m_server->application()->allowPlayVideo(c, name);
    s.players.append(p);
    // Without a publisher the player just stays listed; publish() notifies it when the name goes
    // live.
    if (s.publisher)
        startPlayer(s, s.players.last());
}

void StreamRelay::startPlayer(Stream& s, Player& p) {
    p.waitingKey = true;
    // A late player starts at the newest key frame: its headers go first, stamped at that frame's
    // time so that its timeline does not jump back to 0 or to when they were first sent.
    const bool held = m_held.contains(s.name);
    // If the cached key frame is at 12000 and live is at 13500, the headers are stamped 12000 and
    // the pictures run from there. With an empty cache, as in a stream with sound only, the last
    // media time is used.
    const quint32 at = s.gop.isEmpty() ? s.lastTimestamp : s.gop.first().timestamp;
    auto stamped = [at](Message m) {
        m.timestamp = at;
        return m;
    };
    Message m;
    if (!s.metadata.isEmpty()) {
        m.typeId = MessageType::DataAmf0;
        m.payload = s.metadata;
        sendTo(p, stamped(m));
    }
    // The headers are sent without the held flag, so a player joining a held stream already has
    // them when forwarding starts. Only the cached pictures are withheld.
    if (s.hasVideoConfig)
        sendTo(p, stamped(s.videoConfig));
    if (s.hasAudioConfig)
        sendTo(p, stamped(s.audioConfig));
    // The pictures since that key frame let the player decode up to live. The cache keeps no
    // sound: that stretch is past, and sent in one burst it would only pile up in the player.
    for (const Message& g : std::as_const(s.gop))
        sendTo(p, g, held);
}

// Names are kept apart from m_streams, so a hold can be set before anyone publishes and outlasts
// the stream entry. Turning forwarding on replays nothing: players whose media was withheld are
// waiting for a key frame and pick up video at the next one.
void StreamRelay::setForwarding(const QString& name, bool on) {
    if (on)
        m_held.remove(name);
    else
        m_held.insert(name);
}

void StreamRelay::sendTo(Player& p, const Message& m, bool held) {
    if (!p.connection || p.paused)
        return;
    // Only media is held back; metadata and other data messages still pass. The wait is set
    // because the pictures skipped here would be missing for decoding later ones.
    if (held && MessageType::isMedia(m.typeId)) {
        p.waitingKey = true;
        return;
    }
    const bool video = m.typeId == MessageType::Video;
    if ((video && (!p.video || !p.videoAllowed)) || (m.typeId == MessageType::Audio && !p.audio))
        return;
    // A codec header passes without ending the wait; only a key frame ends it, and other pictures
    // are dropped until then.
    if (video && p.waitingKey) {
        if (isKeyFrame(m))
            p.waitingKey = false;
        else if (!isVideoConfig(m))
            return;
    }
    // Must come after the key-frame check: a key frame dropped here has just cleared waitingKey,
    // and setting it again keeps the pictures that depend on it from being sent. Lost sound needs
    // no such wait, since the next audio message can be played without it.
    if (MessageType::isMedia(m.typeId) && p.connection->pendingWriteBytes() > MaxPlayerBacklog) {
        if (video || m.typeId == MessageType::Aggregate)
            p.waitingKey = true; // skip to the next key frame once the player catches up
        return;
    }
    // Each player has its own stream id, so the header fields are changed on a copy, while the
    // payload bytes stay shared.
    Message out = m;
    out.streamId = p.streamId;
    out.chunkStreamId = csidFor(m.typeId);
    p.connection->sendMessage(out);
}

void StreamRelay::onPublisherMessage(ServerConnection* c, const Message& in) {
    if (in.typeId == MessageType::Aggregate) {
        // Relayed frame by frame so the caches, key-frame waits and taps see real frames.
        for (const Message& sub : splitAggregate(in))
            onPublisherMessage(c, sub);
        return;
    }
    // Messages on a stream id that publishes nothing are dropped.
    Stream* s = publishedBy(c, in.streamId);
    if (!s)
        return;
    // A medium the publisher may not send is neither relayed nor recorded.
    if ((in.typeId == MessageType::Audio && !s->media.audio) ||
        (in.typeId == MessageType::Video && !s->media.video))
        return;
    Message m = in;
    if (MessageType::isMedia(m.typeId))
        s->lastTimestamp = m.timestamp;
    if (m.typeId == MessageType::DataAmf0 || m.typeId == MessageType::DataAmf3) {
        // Both data types are brought to AMF0, so the cache, players and tap deal with one form.
        m.typeId = MessageType::DataAmf0;
        m.payload = CommandCodec::dataBody(in);
        amf::Amf0Reader r(m.payload);
        amf::Value first;
        // Data that does not begin with a string reaches neither the players nor the tap.
        if (!r.read(first) || !first.isString())
            return;
        if (first.toString() == QLatin1String("@setDataFrame")) {
            // As an AMF0 string, "@setDataFrame" takes 1 marker byte, 2 length bytes and 13
            // characters, so position() is 16 and the payload is cut from byte 16 on. The name
            // behind it is then read into first for the check below.
            m.payload = m.payload.mid(r.position()); // players get "onMetaData", values
            amf::Amf0Reader r2(m.payload);
            if (!r2.read(first))
                return;
        }
        if (first.toString() == QLatin1String("onMetaData")) {
            // Metadata above 65536 bytes is still relayed to current players but not cached, so
            // late players get the previous metadata, if there is some.
            if (m.payload.size() <= (64 << 10))
                s->metadata = m.payload;
        }
    } else if (m.typeId == MessageType::Video) {
        if (isVideoConfig(m)) {
            s->videoConfig = m;
            s->hasVideoConfig = true;
        } else if (isKeyFrame(m)) {
            // Each key frame restarts the cache, so a cache that is not empty begins with one.
            // Pictures arriving before the first key frame are not kept, as a late player could
            // not decode them.
            s->gop.clear();
            s->gopBytes = 0;
            s->gop.append(m);
            s->gopBytes += m.payload.size();
        } else if (!s->gop.isEmpty()) {
            s->gop.append(m);
            s->gopBytes += m.payload.size();
        }
    } else if (m.typeId == MessageType::Audio) {
        if (isAudioConfig(m)) {
            s->audioConfig = m;
            s->hasAudioConfig = true;
        }
    }
    // The cache is emptied rather than trimmed, because the pictures left would be useless without
    // their key frame. The 2001st picture, for instance, clears it; it then stays empty until the
    // next key frame, and players joining meanwhile get the headers and wait.
    if (s->gopBytes > MaxGopBytes || s->gop.size() > 2000) {
        s->gop.clear();
        s->gopBytes = 0;
    }
    // Name and tap are copied so that the tap call after the loop does not depend on the stream
    // entry. The tap receives media even while players are held back.
    const QString name = s->name;
    std::shared_ptr<StreamTap> tap = s->tap;
    const bool held = m_held.contains(name);
    for (Player& p : s->players)
        sendTo(p, m, held);
    if (tap)
        tap->onMedia(name, m);
}

void StreamRelay::pause(ServerConnection* c, quint32 streamId, bool paused) {
    for (Stream& s : m_streams) {
        for (Player& p : s.players) {
            if (p.connection != c || p.streamId != streamId)
                continue;
            // Has to be set before startPlayer(), since sendTo() discards everything for a paused
            // player. That is also why resuming sends the headers and cached pictures again.
            p.paused = paused;
            c->sendStatus(
                streamId, QStringLiteral("status"),
                paused ? QStringLiteral("NetStream.Pause.Notify")
                       : QStringLiteral("NetStream.Unpause.Notify"),
                (paused ? QStringLiteral("Pausing %1.") : QStringLiteral("Unpausing %1.")).arg(s.name),
                details(s.name));
            if (!paused && s.publisher)
                startPlayer(s, p);
            return;
        }
    }
}

void StreamRelay::setReceive(ServerConnection* c, quint32 streamId, bool audio, bool on) {
    for (Stream& s : m_streams) {
        for (Player& p : s.players) {
            if (p.connection == c && p.streamId == streamId) {
                if (audio) {
                    p.audio = on;
                } else {
                    // Only a change from off to on needs a key frame; repeating "on" must not
                    // interrupt video that is already flowing.
                    if (on && !p.video)
                        p.waitingKey = true;
                    p.video = on;
                }
            }
        }
    }
}

// Ends whatever the stream id does, publishing or playing, and on the way clears out players of
// every stream whose connection no longer exists.
void StreamRelay::stop(ServerConnection* c, quint32 streamId) {
    QStringList touched;
    for (Stream& s : m_streams) {
        if (s.publisher == c && s.publisherStreamId == streamId) {
            unpublish(s);
            c->sendStatus(streamId, QStringLiteral("status"), QStringLiteral("NetStream.Unpublish.Success"),
                          s.name + QStringLiteral(" is now unpublished."), details(s.name));
            touched.append(s.name);
        }
        const qsizetype before = s.players.size();
        s.players.removeIf([c, streamId](const Player& p) {
            return !p.connection || (p.connection == c && p.streamId == streamId);
        });
        if (s.players.size() != before)
            touched.append(s.name);
    }
    // A name may be listed twice, when both its publisher and a player went; the second call finds
    // nothing to erase.
    for (const QString& name : touched)
        dropIfUnused(name);
}

void StreamRelay::removeConnection(ServerConnection* c) {
    QStringList touched;
    for (Stream& s : m_streams) {
        // The second condition catches a publisher whose pointer has already become null:
        // unpublish() sets the id to 0, so another value shows that the publication was never
        // ended.
        if (s.publisher == c || (!s.publisher && s.publisherStreamId != 0)) {
            unpublish(s);
            touched.append(s.name);
        }
        s.players.removeIf([c](const Player& p) { return !p.connection || p.connection == c; });
        touched.append(s.name);
    }
    for (const QString& name : touched)
        dropIfUnused(name);
}

ServerConnection* StreamRelay::publisherOf(const QString& name) const {
    const auto it = m_streams.constFind(name);
    return it == m_streams.constEnd() ? nullptr : it->publisher.data();
}

// Asks the application again about running publications and players. An empty filter means all of
// them; otherwise it is called with the publisher and null for a publication, and with the
// publisher and the player's connection for a player.
void StreamRelay::recheck(const Affected& affected) {
    ServerApplication* app = m_server->application();
    QStringList touched;
    for (Stream& s : m_streams) {
        if (s.publisher && (!affected || affected(s.publisher, nullptr))) {
            const MediaKinds media = app->publishedMedia(s.publisher, s.name);
            if (!media.any()) {
                // Only the publication ends here. The players remain on the name and are checked
                // on their own below.
                endPublication(s, QStringLiteral("Publishing %1 is no longer allowed.").arg(s.name));
                touched.append(s.name);
            } else {
                s.media = media;
            }
        }
        // Runs backwards because applyPlayRight() may remove the player at i: those behind it move
        // down one place, but they have been visited already.
        for (qsizetype i = s.players.size() - 1; i >= 0; --i) {
            Player& p = s.players[i];
            if (p.connection && (!affected || affected(s.publisher, p.connection)) && !applyPlayRight(s, i))
                touched.append(s.name);
        }
    }
    for (const QString& name : touched)
        dropIfUnused(name);
}

// Returns false when the player has been removed, after which index refers to another player or to
// none.
bool StreamRelay::applyPlayRight(Stream& s, qsizetype index) {
    ServerApplication* app = m_server->application();
    Player& p = s.players[index];
    if (!app->allowPlay(p.connection, s.name)) {
        stopPlayer(s, index);
        return false;
    }
    const bool video = app->allowPlayVideo(p.connection, s.name);
    // Only a player whose video was barred until now has to wait; one that already had it goes on
    // undisturbed.
    if (video && !p.videoAllowed)
        p.waitingKey = true; // its video starts again at a key frame
    p.videoAllowed = video;
    return true;
}

// The player's connection must still exist, which the callers check before they get here. The
// player leaves the list before it is notified.
void StreamRelay::stopPlayer(Stream& s, qsizetype index) {
    const Player p = s.players.takeAt(index);
    qCDebug(lcRtmpRelay) << "player of" << s.name << "on connection" << p.connection->id() << "stopped";
    p.connection->sendUserControl(UserControlEvent::StreamEof, p.streamId);
    p.connection->sendStatus(p.streamId, QStringLiteral("status"), QStringLiteral("NetStream.Play.Stop"),
                             QStringLiteral("Playing %1 is no longer allowed.").arg(s.name), details(s.name));
}

void StreamRelay::endPublication(const QString& name, const QString& reason) {
    const auto it = m_streams.find(name);
    if (it == m_streams.end() || !it->publisher)
        return;
    // The overload taking a stream leaves the entry in place because recheck() calls it while
    // iterating; here no loop is running, so the entry can go at once.
    endPublication(*it, reason);
    dropIfUnused(name);
}

void StreamRelay::endPublication(Stream& s, const QString& reason) {
    // Publisher and stream id are read first, because unpublish() clears both and the status
    // message below needs them.
    ServerConnection* publisher = s.publisher;
    const quint32 streamId = s.publisherStreamId;
    unpublish(s);
    if (publisher)
        publisher->sendStatus(streamId, QStringLiteral("status"),
                              QStringLiteral("NetStream.Unpublish.Success"), reason, details(s.name));
}

// Erasing makes references and iterators to the entry invalid, so call this only when none is used
// afterwards. The name is looked up afresh, and one that is already gone is ignored.
void StreamRelay::dropIfUnused(const QString& name) {
    const auto it = m_streams.find(name);
    if (it != m_streams.end() && !it->publisher && it->players.isEmpty())
        m_streams.erase(it);
}

} // namespace brivo::rtmp
