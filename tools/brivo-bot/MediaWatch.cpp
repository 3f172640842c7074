/*
 * Measures the pictures and sound a client receives from publishers, in tallies per publisher and
 * in the shared ledger. scan() keeps the watched list in step with the public streams, attach()
 * hooks into a stream's player, and harvest() takes the player's drop count before letting go of
 * it. Pictures are judged one by one from the stamp drawn into them. Sound is pulled from the
 * mixer by a timer and judged about a second at a time, with one stream audible. finish() must run
 * while the stream manager still exists.
 */
#include "MediaWatch.h"

#include "BotLedger.h"

#include "chat/client/models/ChatClient.h"
#include "media/AudioMixer.h"
#include "media/DecodedVideoFrame.h"
#include "media/PcmAudio.h"
#include "media/RemoteMediaPlayer.h"
#include "media/TestPattern.h"
#include "media/TestTone.h"
#include "mediastream/managers/MediaRemoteStreamsManager.h"
#include "mediastream/managers/MediaStreamManager.h"
#include "mediastream/streams/IncomingStream.h"
#include "mediastream/streams/RemoteMediaNetStream.h"

#include <QDateTime>
#include <cmath>

namespace brivo::bot {

namespace {
constexpr int PULL_MS = 20;
// A second is judged only when some stream's sound was decoded within it.
constexpr qint64 AUDIO_RECENT_US = 1'000'000;
constexpr double TONE_TOLERANCE_HZ = 15;
} // namespace

// The signal is connected before the first scan(), which picks up the streams already there, so
// none falls between the two.
MediaWatch::MediaWatch(BotLedger* ledger, QObject* parent)
    : QObject(parent)
    , m_ledger(ledger) {
    MediaRemoteStreamsManager* remote = MediaStreamManager::getInstance()->remoteStreams();
    connect(remote, &MediaRemoteStreamsManager::publicStreamsChanged, this, &MediaWatch::scan);
    m_pull.setInterval(PULL_MS);
    m_pull.setTimerType(Qt::PreciseTimer);
    connect(&m_pull, &QTimer::timeout, this, &MediaWatch::pullSound);
    m_clock.start();
    m_pull.start();
    scan();
}

MediaWatch::~MediaWatch() = default;

void MediaWatch::scan() {
    // Streams are created and disposed as members come, go and switch their media: watch the new.
    std::erase_if(m_watched, [this](const std::unique_ptr<Watched>& w) {
        if (w->remote && !w->remote->isDisposed())
            return false;
        // The drop count is taken and the connections are cut before the entry is erased, because
        // the connected lambdas hold a raw pointer to it. m_heardAlone may point to the same entry
        // and is cleared for the same reason.
        harvest(*w);
        if (w->remote)
            w->remote->disconnect(this);
        if (w.get() == m_heardAlone)
            m_heardAlone = nullptr;
        return true;
    });
    const auto live = MediaStreamManager::getInstance()->remoteStreams()->publicStreams();
    for (RemoteMediaNetStream* r : live) {
        const bool known = std::any_of(m_watched.begin(), m_watched.end(),
                                       [r](const std::unique_ptr<Watched>& w) { return w->remote == r; });
        // A stream without a chat client has no publisher name to count under; a later scan can
        // still take it up.
        if (known || !r->chatClient())
            continue;
        auto w = std::make_unique<Watched>();
        w->remote = r;
        w->publisher = r->chatClient()->nicknameCensored();
        // Stays valid while the vector grows, since the vector holds unique_ptrs and the object
        // itself does not move.
        Watched* raw = w.get();
        m_watched.push_back(std::move(w));
        connect(r, &RemoteMediaNetStream::netStreamChanged, this, [this, raw] { attach(*raw); });
        attach(*raw);
    }
}

void MediaWatch::attach(Watched& w) {
    IncomingStream* now = w.remote ? w.remote->netStream() : nullptr;
    // An unchanged stream is left alone; connecting to its player again would count every picture
    // twice.
    if (now == w.stream)
        return;
    harvest(w);
    w.stream = now;
    // A new stream starts its own count: a gap across a restart is no loss of pictures.
    w.haveLast = false;
    if (!now || !now->player())
        return;
    media::RemoteMediaPlayer* player = now->player();
    Watched* raw = &w;
    // Set once per publisher, so a restarted stream does not move the start from which the wait
    // for the first picture is measured.
    if (StreamTally& t = m_tallies[w.publisher]; t.firstPlayUs == 0)
        t.firstPlayUs = BotLedger::nowUs();
    connect(player, &media::RemoteMediaPlayer::videoDecoded, this, [this, raw] {
        ++m_tallies[raw->publisher].decoded;
        m_ledger->framesDecoded.fetch_add(1, std::memory_order_relaxed);
    });
    connect(player, &media::RemoteMediaPlayer::frameShown, this,
            [this, raw](const media::DecodedVideoFrame& f) { onFrame(*raw, f); });
    connect(player, &media::RemoteMediaPlayer::audioDecoded, this,
            [raw] { raw->lastAudioUs = BotLedger::nowUs(); });
}

// Clearing w.stream at the end makes a second call harmless: the player's total is added once per
// attached stream.
void MediaWatch::harvest(Watched& w) {
    // The player goes with its stream: take what it dropped before it does.
    if (w.stream && w.stream->player()) {
        const qint64 dropped = w.stream->player()->stats().videoDropped;
        m_tallies[w.publisher].dropped += quint64(dropped);
        m_ledger->framesDropped.fetch_add(quint64(dropped), std::memory_order_relaxed);
        w.stream->player()->disconnect(this);
    }
    w.stream = nullptr;
}

void MediaWatch::onFrame(Watched& w, const media::DecodedVideoFrame& f) {
    StreamTally& t = m_tallies[w.publisher];
    const auto stamp = media::TestPattern::readStamp(f.y(), f.width, f.height, f.width);
    // A picture whose stamp cannot be read is counted apart and leaves all timing and counter
    // state untouched.
    if (!stamp) {
        ++t.unreadable;
        return;
    }
    const qint64 nowUs = BotLedger::nowUs();
    ++t.shown;
    // The time between two shown pictures is kept per publisher, so it spans stream restarts.
    // maxGapMs below compares capture times and starts afresh with each stream.
    if (t.lastShownUs > 0)
        t.maxBlankMs = std::max(t.maxBlankMs, (nowUs - t.lastShownUs) / 1000);
    if (t.firstPictureMs < 0 && t.firstPlayUs > 0) {
        t.firstPictureMs = (nowUs - t.firstPlayUs) / 1000;
        t.firstPictureAgeMs = nowUs / 1000 - stamp->captureMs;
    }
    t.lastShownUs = nowUs;
    m_ledger->framesShown.fetch_add(1, std::memory_order_relaxed);
    // The stamp carries the low 48 bits of the capture time in ms: the wall clock fits them.
    const qint64 captureMs = stamp->captureMs;
    // Milliseconds are scaled to microseconds: captured at 1,000 ms and shown at 1,040,000 us
    // gives 40,000 us.
    m_ledger->captureToDisplay.add(nowUs - captureMs * 1000);
    if (w.haveLast) {
        // Counter 10 followed by 14 means 3 missed, 10 followed by 8 is one step backwards, and a
        // repeated 10 counts as neither.
        if (stamp->counter < w.lastCounter) {
            ++t.backwards;
            m_ledger->framesBackwards.fetch_add(1, std::memory_order_relaxed);
        } else if (stamp->counter > w.lastCounter + 1) {
            const quint64 skipped = stamp->counter - w.lastCounter - 1;
            t.missed += skipped;
            m_ledger->framesMissed.fetch_add(skipped, std::memory_order_relaxed);
        }
        t.maxGapMs = std::max(t.maxGapMs, captureMs - w.lastCaptureMs);
    }
    w.haveLast = true;
    w.lastCounter = stamp->counter;
    w.lastCaptureMs = captureMs;
}

// The amount due is what the clock says should have been played minus what was pulled. A late
// timer tick is thus made up by a larger pull and rounding does not add up; at 48,000 frames a
// second, 20 ms would make 960.
void MediaWatch::pullSound() {
    const qint64 due = m_clock.elapsed() * media::kOutputSampleRate / 1000 - m_pulled;
    if (due <= 0)
        return;
    // The stream changes only at the start of a second, so a judged second never mixes two of
    // them.
    if (m_sinceJudged == 0)
        m_heardAlone = nextAlone();
    // Reapplied on every pull: the client sets a stream's volume again when it restarts.
    for (const auto& w : m_watched) {
        if (w->stream && w->stream->player())
            w->stream->player()->setVolume(w.get() == m_heardAlone ? 1.0 : 0.0);
    }
    // Starts as zeros because the mixer mixes into the buffer. Samples are interleaved, and the
    // loop below keeps the first channel of each frame.
    std::vector<int16_t> out(size_t(due * media::kOutputChannels));
    media::AudioMixer::instance()->mixInto(out.data(), due);
    m_pulled += due;
    for (size_t i = 0; i < out.size(); i += media::kOutputChannels)
        m_second.append(out[i]);
    m_sinceJudged += due;
    if (m_sinceJudged >= media::kOutputSampleRate) {
        judgeSecond();
        m_sinceJudged = 0;
        m_second.clear();
    }
}

// A second counts as judged only if the stream heard alone still has a stream and decoded sound
// recently. Silence from a muted or stopped publisher is therefore not held against the tone. With
// m_heardAlone null nothing matches and the second is skipped.
void MediaWatch::judgeSecond() {
    const qint64 now = BotLedger::nowUs();
    const bool expected = std::any_of(m_watched.begin(), m_watched.end(), [this, now](const auto& w) {
        return w.get() == m_heardAlone && w->stream && w->lastAudioUs > 0 &&
               now - w->lastAudioUs < AUDIO_RECENT_US;
    });
    if (!expected)
        return;
    ++m_judged;
    m_ledger->toneSecondsJudged.fetch_add(1, std::memory_order_relaxed);
    const double f =
        media::TestTone::toneFrequency(m_second.constData(), m_second.size(), media::kOutputSampleRate);
    if (std::abs(f - media::TestTone::kFrequency) <= TONE_TOLERANCE_HZ) {
        ++m_heard;
        m_ledger->toneSecondsHeard.fetch_add(1, std::memory_order_relaxed);
    }
}

MediaWatch::Watched* MediaWatch::nextAlone() {
    // The synthetic microphones all play one tone in phase with the wall clock, so two streams
    // in one mix add up or cancel out by the difference of their delays: each second is
    // listened to with one stream alone, in turn.
    for (size_t tried = 0; tried < m_watched.size(); ++tried) {
        // Advances before looking, so the last stream heard is tried last: with 3 streams and turn
        // 2 the next is 0. An empty list never gets here, which keeps the modulo from dividing by
        // zero.
        m_aloneTurn = (m_aloneTurn + 1) % m_watched.size();
        Watched* w = m_watched[m_aloneTurn].get();
        if (w->stream && w->stream->player())
            return w;
    }
    return nullptr;
}

// The timer and the manager's signal are stopped first, so neither pullSound() nor scan() runs on
// a list being taken down. The harvest adds the final drop counts, and the tallies stay for
// reading afterwards.
void MediaWatch::finish() {
    m_pull.stop();
    MediaStreamManager::getInstance()->remoteStreams()->disconnect(this);
    for (const auto& w : m_watched) {
        harvest(*w);
        if (w->remote)
            w->remote->disconnect(this);
    }
    m_watched.clear();
    m_heardAlone = nullptr;
}

} // namespace brivo::bot
