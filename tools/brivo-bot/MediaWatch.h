#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVector>

namespace brivo {
class IncomingStream;
class RemoteMediaNetStream;
} // namespace brivo

namespace brivo::media {
struct DecodedVideoFrame;
}

namespace brivo::bot {

class BotLedger;

/// What one session saw of one publisher's pictures.
struct StreamTally {
    quint64 decoded = 0;
    quint64 shown = 0;      ///< shown with a readable stamp
    quint64 unreadable = 0; ///< shown, but the stamp did not read
    quint64 missed = 0;     ///< the publisher's frames skipped between two shown ones
    quint64 dropped = 0;    ///< dropped by the player (queue full or late)
    quint64 backwards = 0;  ///< a counter lower than the one before on the same stream
    qint64 maxGapMs = 0;    ///< longest capture time between two shown frames of one stream
    qint64 maxBlankMs = 0;  ///< longest time without a shown frame, across restarts and cuts
    qint64 lastShownUs = 0;
    qint64 firstPlayUs = 0;        ///< when a stream of this publisher was first attached
    qint64 firstPictureMs = -1;    ///< from then to the first picture shown
    qint64 firstPictureAgeMs = -1; ///< how old that picture was (capture to display)
};

/// Watches the pictures and the sound a session's own client plays: reads the test pattern's
/// stamp of every picture shown (counter and capture time), and pulls the session's mixer as a
/// sound card would, judging each second whether the test tone is heard from one stream.
class MediaWatch : public QObject {
    Q_OBJECT
public:
    MediaWatch(BotLedger* ledger, QObject* parent = nullptr);
    ~MediaWatch() override;

    /// Counts what the live players dropped so far; called before the client goes.
    void finish();

    /// Per publisher nickname. Read once the session's thread has stopped.
    const QHash<QString, StreamTally>& tallies() const { return m_tallies; }
    quint64 toneSecondsJudged() const { return m_judged; }
    quint64 toneSecondsHeard() const { return m_heard; }

private:
    struct Watched {
        QPointer<RemoteMediaNetStream> remote;
        QPointer<IncomingStream> stream;
        QString publisher;
        bool haveLast = false;
        quint32 lastCounter = 0;
        qint64 lastCaptureMs = 0;
        qint64 lastAudioUs = 0;
    };

    void scan();
    void attach(Watched& w);
    void harvest(Watched& w);
    void onFrame(Watched& w, const media::DecodedVideoFrame& frame);
    void pullSound();
    void judgeSecond();
    Watched* nextAlone();

    BotLedger* m_ledger;
    std::vector<std::unique_ptr<Watched>> m_watched;
    QHash<QString, StreamTally> m_tallies;
    QTimer m_pull;
    QElapsedTimer m_clock;
    qint64 m_pulled = 0;
    qint64 m_sinceJudged = 0;
    QVector<int16_t> m_second; ///< left channel of the second being heard
    quint64 m_judged = 0;
    quint64 m_heard = 0;
    Watched* m_heardAlone = nullptr; ///< the stream this second is heard from; the others play muted
    size_t m_aloneTurn = 0;
};

} // namespace brivo::bot
