/*
 * Turns the finished figures of a run into a verdict, a JSON object and a printable text. The two
 * renderings read the same stored fields and each asks ok() afresh, so neither can carry a verdict
 * that disagrees with its numbers. The media figures take part in the verdict and in both outputs
 * only when hasMedia is set, whatever they contain otherwise. Nothing here changes the report, so
 * its methods may be called in any order once the figures are in.
 */
#include "BotReport.h"

#include <QJsonArray>

namespace brivo::bot {

namespace {

// QJsonValue has no constructor for quint64, so the count goes in as a double, as the other 64-bit
// counters below do; whole numbers stay exact up to 2^53.
QJsonObject delays(const DelayFigures& d) {
    return {{"p50_ms", d.p50}, {"p99_ms", d.p99}, {"max_ms", d.max}, {"count", double(d.count)}};
}

// The number in brackets is the count of measurements. It tells a delay of zero from no
// measurement: default figures print as 0.00 ms three times with (0) behind them.
QString ms(const DelayFigures& d) {
    return QStringLiteral("p50 %1 ms, p99 %2 ms, max %3 ms (%4)")
        .arg(d.p50, 0, 'f', 2)
        .arg(d.p99, 0, 'f', 2)
        .arg(d.max, 0, 'f', 2)
        .arg(d.count);
}

} // namespace

// Seconds of sound lost to a jitter buffer refilling or a stream starting are tolerated; a tone
// missing in more than a tenth of them is not.
constexpr double TONE_HEARD_AT_LEAST = 0.9;

// With publishers but no judged second the tone counts as not heard, so a run in which nobody
// listened long enough cannot pass. Comparing with a product avoids dividing by that zero. Of 100
// judged seconds, 95 heard pass and 89 do not.
bool MediaFigures::ok() const {
    const bool toneHeard =
        publishers == 0 || (toneSecondsJudged > 0 &&
                            double(toneSecondsHeard) >= TONE_HEARD_AT_LEAST * double(toneSecondsJudged));
    // The gap limit is inclusive: with 1000 ms allowed, a gap of exactly 1000 ms passes. Without
    // pairs there is nobody to hear a tone, so its result is waived. Missed, dropped and
    // unreadable frames and the longest blank are reported but do not decide here.
    return pairsAdvancing == pairs && framesBackwards == 0 && maxGapMs <= maxGapAllowedMs &&
           (pairs == 0 || toneHeard);
}

// Messages out of order, not shown, unconfirmed or recovered from history, and refused logins,
// appear in the output without failing the run by themselves. A refused login still fails it when
// that session is missing from its room at the end.
bool BotReport::ok() const {
    return lost == 0 && duplicated == 0 && memberMismatches == 0 && sessionsInRoom == sessions &&
           (!hasMedia || media.ok());
}

// Figures that could not be measured go out as they are stored: processor times keep their -1, so
// a reader has to treat negative values there as no reading and not as a time.
QJsonObject BotReport::toJson() const {
    QJsonArray s;
    for (const UsageSample& u : samples)
        s.append(QJsonObject{{"t_s", u.atSeconds},
                             {"server_rss_kb", double(u.serverRssKb)},
                             {"bot_rss_kb", double(u.botRssKb)}});
    QJsonObject json{
        {"scenario", scenario},
        {"ok", ok()},
        {"sessions", sessions},
        {"sessions_in_room", sessionsInRoom},
        {"seconds", seconds},
        {"rate", rate},
        {"rooms", rooms},
        {"sent", double(sent)},
        {"unconfirmed", double(unconfirmed)},
        {"expected", double(expected)},
        {"received", double(received)},
        {"recovered", double(recovered)},
        {"lost", double(lost)},
        {"duplicated", double(duplicated)},
        {"out_of_order", double(outOfOrder)},
        {"not_shown", double(notShown)},
        {"logins_failed", double(loginsFailed)},
        {"cuts", double(cuts)},
        {"holds", double(holds)},
        {"reconnections", double(reconnections)},
        {"id_changes", double(idChanges)},
        {"logouts", double(logouts)},
        {"room_switches", double(roomSwitches)},
        {"member_mismatches", memberMismatches},
        {"first_mismatch", firstMismatch},
        {"delivery", delays(delivery)},
        {"back_in_room", delays(backInRoom)},
        {"server_pid", double(serverPid)},
        {"server_cpu_s", serverCpuSeconds},
        {"bot_cpu_s", botCpuSeconds},
        {"server_cpu_per_delivery_us", serverCpuPerDeliveryUs},
        {"server_rss_growth_percent", serverRssGrowthPercent},
        {"samples", s},
    };
    // The media object is left out for other scenarios instead of being filled with zeros, so a
    // reader must test for the key before using it.
    if (hasMedia)
        json.insert("media", QJsonObject{
                                 {"publishers", media.publishers},
                                 {"players", media.players},
                                 {"pairs", media.pairs},
                                 {"pairs_advancing", media.pairsAdvancing},
                                 {"first_stuck", media.firstStuck},
                                 {"frames_decoded", double(media.framesDecoded)},
                                 {"frames_shown", double(media.framesShown)},
                                 {"frames_missed", double(media.framesMissed)},
                                 {"frames_dropped", double(media.framesDropped)},
                                 {"frames_unreadable", double(media.framesUnreadable)},
                                 {"frames_backwards", double(media.framesBackwards)},
                                 {"max_gap_ms", media.maxGapMs},
                                 {"max_blank_ms", media.maxBlankMs},
                                 {"pairs_detail", QJsonArray::fromStringList(media.pairGaps)},
                                 {"late_first_picture", delays(media.lateFirstPicture)},
                                 {"late_first_picture_age", delays(media.lateFirstPictureAge)},
                                 {"capture_to_display", delays(media.captureToDisplay)},
                                 {"tone_seconds_judged", double(media.toneSecondsJudged)},
                                 {"tone_seconds_heard", double(media.toneSecondsHeard)},
                             });
    return json;
}

QString BotReport::toText() const {
    QString t;
    t += QStringLiteral("%1: %2 sessions, %3 in their room at the end, %4 s, %5 msg/s, %6 room(s)\n")
             .arg(scenario)
             .arg(sessions)
             .arg(sessionsInRoom)
             .arg(seconds)
             .arg(rate)
             .arg(rooms);
    // Each arg() call fills the lowest-numbered marker still left, so the calls follow the numbers
    // and not the places in the sentence. The recovered count stands in the middle of the text as
    // %9 and is therefore passed last.
    t += QStringLiteral("messages: %1 sent (%2 unconfirmed), %3 deliveries owed, %4 received live, %9 from "
                        "history on return, %5 lost, %6 duplicated, %7 out of order, %8 not shown\n")
             .arg(sent)
             .arg(unconfirmed)
             .arg(expected)
             .arg(received)
             .arg(lost)
             .arg(duplicated)
             .arg(outOfOrder)
             .arg(notShown)
             .arg(recovered);
    t += QStringLiteral("delivery: %1\n").arg(ms(delivery));
    // Reconnections alone are enough to print this line, so connections that dropped without an
    // ordered cut or hold still show up in the text.
    if (cuts || holds || reconnections)
        t += QStringLiteral("faults: %1 cuts, %2 holds; %3 reconnections (%5 under another user id), back in "
                            "the room: %4\n")
                 .arg(cuts)
                 .arg(holds)
                 .arg(reconnections)
                 .arg(ms(backInRoom))
                 .arg(idChanges);
    if (logouts || roomSwitches)
        t += QStringLiteral("churn: %1 logouts and logins again, %2 room switches\n")
                 .arg(logouts)
                 .arg(roomSwitches);
    if (hasMedia) {
        const MediaFigures& m = media;
        t += QStringLiteral("media: %1 publishers, %2 players; %3 of %4 pairs advancing%5\n")
                 .arg(m.publishers)
                 .arg(m.players)
                 .arg(m.pairsAdvancing)
                 .arg(m.pairs)
                 .arg(m.firstStuck.isEmpty() ? QString() : QStringLiteral(" (") + m.firstStuck + ')');
        t += QStringLiteral(
                 "frames: %1 decoded, %2 shown, %3 missed, %4 dropped by the players, %5 unreadable, "
                 "%6 backwards; longest gap %7 ms (allowed %8)\n")
                 .arg(m.framesDecoded)
                 .arg(m.framesShown)
                 .arg(m.framesMissed)
                 .arg(m.framesDropped)
                 .arg(m.framesUnreadable)
                 .arg(m.framesBackwards)
                 .arg(m.maxGapMs, 0, 'f', 0)
                 .arg(m.maxGapAllowedMs);
        t += QStringLiteral("longest time without a new picture, cuts included: %1 ms\n")
                 .arg(m.maxBlankMs, 0, 'f', 0);
        t += QStringLiteral("capture to display: %1\n").arg(ms(m.captureToDisplay));
        // The count is zero when nobody joined late and also when no late joiner got a picture,
        // and the line is then left out. The pair lines below still show the second case.
        if (m.lateFirstPicture.count)
            t += QStringLiteral("late joiners' first picture: %1; its age: %2\n")
                     .arg(ms(m.lateFirstPicture), ms(m.lateFirstPictureAge));
        for (const QString& pair : m.pairGaps)
            t += QStringLiteral("  pair %1\n").arg(pair);
        t += QStringLiteral("tone: heard in %1 of %2 seconds judged\n")
                 .arg(m.toneSecondsHeard)
                 .arg(m.toneSecondsJudged);
    }
    t += QStringLiteral("member lists: %1 wrong%2; logins refused: %3\n")
             .arg(memberMismatches)
             .arg(firstMismatch.isEmpty() ? QString() : QStringLiteral(" (") + firstMismatch + ')')
             .arg(loginsFailed);
    // The last sample stands for the memory at the end of the run. A report without samples falls
    // back to a default one instead of calling last() on an empty vector.
    const UsageSample last = samples.isEmpty() ? UsageSample{} : samples.last();
    t += QStringLiteral("server pid %1: rss %2 MB (growth %3 %), cpu %4 s, %5 us per delivery; bot: rss %6 "
                        "MB, cpu %7 s\n")
             .arg(serverPid)
             .arg(double(last.serverRssKb) / 1024, 0, 'f', 1)
             .arg(serverRssGrowthPercent, 0, 'f', 1)
             .arg(serverCpuSeconds, 0, 'f', 2)
             .arg(serverCpuPerDeliveryUs, 0, 'f', 1)
             .arg(double(last.botRssKb) / 1024, 0, 'f', 1)
             .arg(botCpuSeconds, 0, 'f', 2);
    t += ok() ? QStringLiteral("result: ok\n") : QStringLiteral("result: FAILED\n");
    return t;
}

} // namespace brivo::bot
