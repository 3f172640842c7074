#include "media/FlvClipPlayer.h"

#include "flv/FlvReader.h"

#include <algorithm>

namespace brivo::media {

namespace {
// A clip of one picture, or of pictures all stamped alike, still takes this long per round.
constexpr qint64 kMinRoundMs = 1000;
} // namespace

FlvClipPlayer::FlvClipPlayer(QObject* parent)
    : QObject(parent) {
    m_player.setVolume(0);
    m_timer.setInterval(kFeedIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &FlvClipPlayer::feed);
}

FlvClipPlayer::~FlvClipPlayer() = default;

bool FlvClipPlayer::load(const QByteArray& file, QString* error) {
    stop();
    m_tags.clear();
    m_roundMs = 0;
    m_baseMs = 0;
    m_next = 0;
    m_round = 0;
    flv::FlvReader::File flvFile;
    QString reason;
    if (!flv::FlvReader::readAll(file, flvFile, &reason)) {
        if (error)
            *error = reason;
        return false;
    }
    qint64 first = -1, last = 0;
    for (const flv::FlvTag& tag : std::as_const(flvFile.tags)) {
        if (tag.type != flv::TagType::Video || tag.data.isEmpty())
            continue; // the sound is never played
        if (first < 0)
            first = tag.timestamp;
        const qint64 offset = std::max<qint64>(0, qint64(tag.timestamp) - first);
        last = std::max(last, offset);
        m_tags.append({quint32(offset), tag.data});
    }
    if (m_tags.isEmpty()) {
        if (error)
            *error = QStringLiteral("no video in the clip");
        return false;
    }
    // One more picture's time after the last one, so the round does not show it for no time.
    const qint64 step = m_tags.size() > 1 ? last / (m_tags.size() - 1) : 0;
    m_roundMs = last + step > 0 ? last + step : kMinRoundMs;
    return true;
}

void FlvClipPlayer::start() {
    if (m_tags.isEmpty() || m_timer.isActive())
        return;
    m_clock.start();
    feed();
    m_timer.start();
}

void FlvClipPlayer::stop() {
    if (!m_timer.isActive())
        return;
    m_timer.stop();
    m_baseMs += m_clock.elapsed(); // a later start carries on from here
}

void FlvClipPlayer::feed() {
    const qint64 now = m_baseMs + m_clock.elapsed();
    // Bounded: at most one round per call, so a stalled event loop does not flood the decoder.
    for (int pushed = 0; pushed < m_tags.size(); ++pushed) {
        const Picture& p = m_tags[m_next];
        const qint64 at = m_round * m_roundMs + p.offsetMs;
        if (at > now + kFeedAheadMs)
            return;
        m_player.pushVideo(quint32(at), p.body);
        if (++m_next == m_tags.size()) {
            m_next = 0;
            ++m_round;
        }
    }
}

} // namespace brivo::media
