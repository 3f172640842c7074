#pragma once

#include "LatencyHistogram.h"

#include <QString>
#include <QVector>
#include <atomic>
#include <mutex>

namespace brivo::bot {

/// One message a session of this process sent.
struct SentMessage {
    int sender = 0; ///< the session's index
    int seq = 0;
    qint32 room = 0;
    qint64 sentUs = 0;
};

/// What the sessions of one run share: running counts for the progress line, the delays, and
/// the log of sent messages the final check walks. Sessions write from their own threads.
class BotLedger {
public:
    /// Wall-clock microseconds: the stamp carried in messages, comparable across processes.
    static qint64 nowUs();

    void recordSent(const SentMessage& m);
    QVector<SentMessage> sentLog() const;

    std::atomic<int> sessionsInRoom{0};
    std::atomic<int> loginsFailed{0};
    std::atomic<quint64> sent{0};
    std::atomic<quint64> received{0};
    std::atomic<quint64> duplicated{0};
    std::atomic<quint64> outOfOrder{0};
    /// Received live but not added to the room conversation by the chat view.
    std::atomic<quint64> notShown{0};
    std::atomic<quint64> reconnections{0};
    /// Returns after which the session's user id was not the one it had before.
    std::atomic<quint64> idChanges{0};
    std::atomic<quint64> logouts{0};
    std::atomic<quint64> roomSwitches{0};
    LatencyHistogram delivery;
    LatencyHistogram backInRoom;
    // Media: the test pattern's pictures and the test tone, as the players saw and heard them.
    std::atomic<quint64> framesDecoded{0};
    std::atomic<quint64> framesShown{0};
    std::atomic<quint64> framesMissed{0};
    std::atomic<quint64> framesDropped{0};
    std::atomic<quint64> framesBackwards{0};
    std::atomic<quint64> toneSecondsJudged{0};
    std::atomic<quint64> toneSecondsHeard{0};
    LatencyHistogram captureToDisplay;

private:
    mutable std::mutex m_mutex; // not a QMutex: ThreadSanitizer sees a QMutex only while nobody waits
    QVector<SentMessage> m_sent;
};

} // namespace brivo::bot
