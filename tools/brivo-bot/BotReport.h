#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

namespace brivo::bot {

/// Memory of the server and of the bot at one moment of a run.
struct UsageSample {
    double atSeconds = 0;
    qint64 serverRssKb = -1;
    qint64 botRssKb = -1;
};

/// Delays of one kind, in milliseconds.
struct DelayFigures {
    double p50 = 0;
    double p99 = 0;
    double max = 0;
    quint64 count = 0;
};

/// The media scenario's findings, over every pair of a player and a publisher it plays.
struct MediaFigures {
    int publishers = 0;
    int players = 0;
    int pairs = 0;          ///< (session, publisher) pairs that should play, publishers among themselves too
    int pairsAdvancing = 0; ///< of these, pictures still advancing at the end of the run
    QString firstStuck;     ///< the first pair that did not advance
    quint64 framesDecoded = 0;
    quint64 framesShown = 0;
    quint64 framesMissed = 0; ///< publisher's frames never shown between two shown ones
    quint64 framesDropped = 0;
    quint64 framesUnreadable = 0;
    quint64 framesBackwards = 0;
    double maxGapMs = 0;   ///< within one stream: a restart or a cut starts a new count
    double maxBlankMs = 0; ///< longest time a pair saw no new picture, cuts included
    int maxGapAllowedMs = 0;
    QStringList pairGaps;          ///< per pair: its longest gap and blank, its first picture's time and age
    DelayFigures lateFirstPicture; ///< late joiners: from playing to the first picture
    DelayFigures lateFirstPictureAge; ///< and how old that picture was
    DelayFigures captureToDisplay;
    quint64 toneSecondsJudged = 0;
    quint64 toneSecondsHeard = 0;

    bool ok() const;
};

/// The outcome of a run: what the final line and --json show.
struct BotReport {
    QString scenario;
    int sessions = 0;
    int sessionsInRoom = 0;
    int seconds = 0;
    double rate = 0;
    int rooms = 0;
    quint64 sent = 0;
    quint64 unconfirmed = 0; ///< sent just before the sender's connection went; nobody got it
    quint64 expected = 0;    ///< deliveries owed to sessions that were in the room
    quint64 received = 0;
    quint64 recovered = 0; ///< owed deliveries missed live but shown from the room's history on return
    quint64 lost = 0;
    quint64 duplicated = 0;
    quint64 outOfOrder = 0;
    quint64 notShown = 0;
    quint64 loginsFailed = 0;
    quint64 cuts = 0;
    quint64 holds = 0;
    quint64 reconnections = 0;
    quint64 idChanges = 0; ///< returns under another user id than before
    quint64 logouts = 0;
    quint64 roomSwitches = 0;
    int memberMismatches = 0;
    QString firstMismatch;
    DelayFigures delivery;
    DelayFigures backInRoom;
    qint64 serverPid = 0;
    double serverCpuSeconds = -1;
    double botCpuSeconds = -1;
    /// Server processor time per delivered message, in microseconds.
    double serverCpuPerDeliveryUs = -1;
    /// Server memory growth from a sixth of the run to its end, in percent.
    double serverRssGrowthPercent = 0;
    QVector<UsageSample> samples;
    bool hasMedia = false;
    MediaFigures media;

    /// Nothing lost or duplicated, every session in its room with the right members; with media,
    /// every publisher's pictures advancing everywhere and the tone heard.
    bool ok() const;
    QJsonObject toJson() const;
    QString toText() const;
};

} // namespace brivo::bot
