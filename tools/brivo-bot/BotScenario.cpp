/*
 * Drives one run of many sessions, each living on its own thread, and measures how the server
 * served them. start() builds the sessions, then a single tick moves the run through starting,
 * running, settling and checking, after which finish() ends it. Sends, faults, churn and
 * microphone toggles are paced by debts: a tick adds rate times elapsed time and whole units are
 * spent. Work is posted to the sessions' threads, and results come back through the shared ledger
 * and each slot's inRoom flag. The logs of the sessions are compared after their threads have
 * ended, and then the report is emitted.
 */
#include "BotScenario.h"

#include "BotLog.h"
#include "BotSession.h"
#include "FaultProxy.h"
#include "MediaWatch.h"
#include "ProcessUsage.h"
#include "support/QueuedCall.h"

#include <QCoreApplication>
#include <QHash>
#include <QNetworkAccessManager>
#include <QRandomGenerator>
#include <QSet>
#include <QUrl>
#include <sys/resource.h>

namespace brivo::bot {

namespace {

// The tick sets how finely work is spread, not how much is done: at 100 messages per second each
// tick owes two, at one per second a send falls due every fiftieth tick.
constexpr int TICK_MS = 20;
constexpr int START_TICK_MS = 50;
// A message counts as owed to a session only when it stayed in the room this long after the send.
constexpr qint64 GRACE_US = 1'000'000;
// Twice the grace period, so that messages sent at the very end of the run normally have their
// full time to arrive before the checks begin.
constexpr qint64 DRAIN_MS = 2000;
// Tries are a second apart, so member lists that stay wrong hold up the end of the run by about 14
// seconds.
constexpr int MEMBER_TRIES = 15;
// A publisher's pictures count as advancing at a player that showed one this close to the end.
constexpr qint64 ADVANCING_US = 2'000'000;

// The sessions' connections all need descriptors in this one process, and the usual soft limit can
// be too low for a large run. Raising it to the hard limit needs no privilege. A failure is
// ignored and the run goes on with the old limit.
void raiseDescriptorLimit() {
    rlimit l{};
    if (getrlimit(RLIMIT_NOFILE, &l) == 0 && l.rlim_cur < l.rlim_max) {
        l.rlim_cur = l.rlim_max;
        setrlimit(RLIMIT_NOFILE, &l);
    }
}

// The histogram counts in microseconds and the report in milliseconds, so 1500 becomes 1.5.
DelayFigures figures(const LatencyHistogram& h) {
    return {double(h.quantileUs(0.5)) / 1000, double(h.quantileUs(0.99)) / 1000, double(h.maxUs()) / 1000,
            h.count()};
}

// One single stay has to cover the whole span, ends included; leaving and coming back within it
// does not count. For a stay from 10 s to 12 s, a message sent at 10.5 s with one second of grace
// is covered, one sent at 11.5 s is not.
bool stayedThrough(const QVector<RoomStay>& stays, qint32 room, qint64 from, qint64 to) {
    for (const RoomStay& s : stays) {
        if (s.room == room && s.inUs <= from && s.outUs >= to)
            return true;
    }
    return false;
}

// Gives how often the receiver got message number seq of that sender. An unknown sender or a
// number past the end of the list means it got none, so callers need no check of their own.
quint8 countOf(const BotSession& receiver, const QString& sender, int seq) {
    const auto it = receiver.received().constFind(sender);
    if (it == receiver.received().constEnd() || size_t(seq) >= it->size())
        return 0;
    return (*it)[size_t(seq)];
}

} // namespace

BotScenario::BotScenario(const BotOptions& options, QObject* parent)
    : QObject(parent)
    , m_o(options) {
    // One random number supplies both defaults. The name takes its low 20 bits as five hex digits
    // and the tag all 32 as eight: 0x1234abcd gives b4abcd and ~1234abcd.
    const quint32 r = QRandomGenerator::global()->generate();
    if (m_o.namePrefix.isEmpty())
        m_o.namePrefix = QStringLiteral("b%1").arg(r & 0xfffff, 5, 16, QLatin1Char('0'));
    if (m_o.runTag.isEmpty())
        m_o.runTag = QStringLiteral("~%1").arg(r, 8, 16, QLatin1Char('0'));
    m_startTimer.setInterval(START_TICK_MS);
    m_tick.setInterval(TICK_MS);
    m_tick.setTimerType(Qt::PreciseTimer);
    m_progressTimer.setInterval(m_o.progressSeconds * 1000);
    connect(&m_startTimer, &QTimer::timeout, this, &BotScenario::startNextSessions);
    connect(&m_progressTimer, &QTimer::timeout, this, &BotScenario::progressLine);
    connect(&m_tick, &QTimer::timeout, this, [this] {
        const qint64 now = m_clock.elapsed();
        // Measured time is used instead of the nominal 20 ms, so a late tick loses nothing: after
        // a pause of 100 ms a rate of 50 per second adds five messages at once.
        const double dt = double(now - m_lastTickMs) / 1000;
        m_lastTickMs = now;
        switch (m_phase) {
        case Phase::Starting:
            // Late joiners are left out of both conditions, because they start only once the run
            // is under way. Otherwise the wait ends after a minute plus 100 ms per session, which
            // is 65 seconds for 50 sessions.
            if (m_started == m_early && m_ledger.sessionsInRoom.load() == m_early)
                beginRunning();
            else if (now - m_phaseStartMs > 60'000 + qint64(m_slots.size()) * 100) {
                qCWarning(lcBotScenario) << "not every session reached its room; running anyway";
                beginRunning();
            }
            break;
        case Phase::Running:
            m_owedMessages += m_o.rate * dt;
            tickSend();
            tickToggles(dt);
            if (m_proxy) {
                // Spread over the first nine tenths, so that the last one is not lost to rounding
                // or to a moment without a live link at the very end.
                m_owedFaults += double(m_o.cuts + m_o.holds) / (0.9 * m_o.seconds) * dt;
                // Nine faults in a run of 20 seconds add half a fault per second, so the ninth
                // falls due at 18 seconds.
                tickFaults();
            }
            if (m_o.scenario == BotOptions::Scenario::Churn) {
                // A quarter of the sessions is picked each second, so on average a session's turn
                // comes every four seconds.
                m_owedChurn += double(m_slots.size()) / 4 * dt;
                tickChurn();
            }
            if (now - m_runStartMs >= qint64(m_o.seconds) * 1000)
                beginSettling();
            break;
        case Phase::Settling: {
            // Sessions cut or logged out near the end get up to a minute to return. Even when
            // everyone is in at once, the drain time must pass for messages still under way.
            const bool allIn = m_ledger.sessionsInRoom.load() == int(m_slots.size());
            if ((allIn && now - m_phaseStartMs >= DRAIN_MS) || now - m_phaseStartMs > 60'000) {
                // The phase changes before the check so that later ticks do not start it again;
                // from here checkMembers() repeats itself with its own timer.
                m_phase = Phase::Checking;
                checkMembers();
            }
            break;
        }
        case Phase::Checking:
        case Phase::Done:
            break;
        }
    });
}

// After a completed run finish() has already ended the threads. This covers a run given up midway,
// since destroying a QThread that is still running is fatal in Qt.
BotScenario::~BotScenario() {
    for (Slot& s : m_slots) {
        if (s.thread && s.thread->isRunning())
            quitAndWait(*s.thread);
    }
}

// With several rooms the sessions are dealt out in turn: for three rooms, sessions 0 to 5 get 0,
// 1, 2, 0, 1, 2.
int BotScenario::roomOrdinalFor(int index) const {
    return m_o.rooms > 1 ? index % m_o.rooms : -1;
}

void BotScenario::start() {
    // Must come before the proxy and the sessions open their connections.
    raiseDescriptorLimit();
    qRegisterMetaType<RoomSnapshot>();
    {
        // Qt Network makes its process-wide state with the first QNetworkAccessManager, behind
        // locks ThreadSanitizer cannot see: here, before the sessions' threads make theirs.
        QNetworkAccessManager first;
    }
    const QUrl target(m_o.url);
    const quint16 port = quint16(target.port(1935));
    m_serverPid = m_o.serverPid ? m_o.serverPid : ProcessUsage::listenerOf(port);
    QString rtmpUrl = m_o.url;
    const bool media = m_o.scenario == BotOptions::Scenario::Media;
    // A media run gets the proxy only when cuts are asked for; holds alone do not bring it in.
    // Without a proxy the sessions connect straight to the given url.
    if (m_o.scenario == BotOptions::Scenario::Reconnect || (media && m_o.cuts > 0)) {
        m_proxy = std::make_unique<FaultProxy>();
        if (!m_proxy->start(target.host(), port))
            qCWarning(lcBotScenario) << "the fault proxy cannot listen";
        rtmpUrl = m_proxy->relayUrl(target).toString();
    }
    // A given web address wins. Otherwise the url's own host is used, with https on port 8443 for
    // rtmps and http on port 8080 for any other scheme.
    const QString web = !m_o.webUrl.isEmpty() ? m_o.webUrl
                        : target.scheme() == QLatin1String("rtmps")
                            ? QStringLiteral("https://%1:8443/server").arg(target.host())
                            : QStringLiteral("http://%1:8080/server").arg(target.host());
    // The slots must not be resized after this: the timers for late joiners keep references into
    // the vector.
    m_slots.resize(size_t(m_o.sessions));
    for (int i = 0; i < m_o.sessions; ++i) {
        SessionSetup setup;
        // Media: only the publishers go through the fault proxy, so that its cuts are theirs.
        setup.rtmpUrl = media && i >= m_o.publishers ? m_o.url : rtmpUrl;
        setup.webUrl = web;
        // Messages, member lists and media tallies are matched by nickname later, so the index
        // keeps the names within one run distinct: a prefix b4abcd gives b4abcd-0, b4abcd-1 and so
        // on.
        setup.nickname = m_o.accountPrefix.isEmpty() ? QStringLiteral("%1-%2").arg(m_o.namePrefix).arg(i)
                                                     : m_o.accountPrefix + QString::number(i);
        setup.password = m_o.password;
        setup.prefsDir = m_prefs.filePath(QString::number(i));
        setup.runTag = m_o.runTag;
        setup.watchMedia = m_o.scenario == BotOptions::Scenario::Media;
        setup.publisher = setup.watchMedia && i < m_o.publishers;
        Slot& s = m_slots[size_t(i)];
        s.roomOrdinal = roomOrdinalFor(i);
        s.late = media && m_o.lateJoin && i >= m_o.publishers;
        // Counts the sessions the starting phase waits for. With one publisher and three late
        // players this is 1, and the run begins as soon as the publisher is in its room.
        m_early += s.late ? 0 : 1;
        s.thread = std::make_unique<QThread>();
        // Created without a parent, because Qt refuses to move an object that has one to another
        // thread. finish() therefore deletes it by hand.
        s.session = new BotSession(i, setup, &m_ledger);
        s.session->moveToThread(s.thread.get());
        // Told through queuedCall rather than a queued signal, whose arguments Qt copies where
        // ThreadSanitizer cannot see the hand-off.
        connect(
            s.session, &BotSession::inRoomChanged, s.session,
            [this](int index, bool in) {
                // The outer function runs on the session's thread; the flag is written on this
                // object's thread, where the tick reads it, and so needs no lock. It can lag a
                // little behind the count in the ledger.
                queuedCall(this, [this, index, in] { m_slots[size_t(index)].inRoom = in; });
            },
            Qt::DirectConnection);
    }
    // The clock has to run before the first tick reads it, and phase times are counted from this
    // moment.
    m_clock.start();
    m_phaseStartMs = 0;
    m_startTimer.start();
    m_tick.start();
    startNextSessions();
}

void BotScenario::startNextSessions() {
    // At 200 logins per second a batch is 10. The fraction is cut off and one is the least, so
    // rates below 40 all start one session per tick, 20 a second.
    const int batch = std::max(1, int(m_o.loginRate * START_TICK_MS / 1000));
    int n = 0;
    for (Slot& s : m_slots) {
        if (n >= batch)
            break;
        if (s.late || s.started)
            continue;
        startSlot(s);
        ++m_started;
        ++n;
    }
    if (m_started == m_early)
        m_startTimer.stop();
}

void BotScenario::startSlot(Slot& s) {
    s.started = true;
    s.thread->start();
    // Copied here because the slot belongs to this thread and churn may change its room before the
    // session's thread runs the call. Starting and choosing the room go in one call, so the order
    // between them is fixed.
    const int ordinal = s.roomOrdinal;
    BotSession* session = s.session;
    queuedCall(session, [session, ordinal] {
        session->start();
        session->switchToRoom(ordinal);
    });
}

void BotScenario::tickToggles(double dt) {
    if (m_o.scenario != BotOptions::Scenario::Media || m_o.toggleMicEverySeconds <= 0)
        return;
    // Each publisher every S seconds, spread evenly over them.
    m_owedToggles += double(m_o.publishers) / m_o.toggleMicEverySeconds * dt;
    // With four publishers and an interval of two seconds, two toggles fall due per second; taking
    // the publishers in turn gives each one its toggle every two seconds.
    while (m_owedToggles >= 1) {
        m_owedToggles -= 1;
        BotSession* session = m_slots[size_t(m_nextToggler)].session;
        queuedCall(session, [session] { session->toggleMicrophone(); });
        m_nextToggler = (m_nextToggler + 1) % std::min(m_o.publishers, int(m_slots.size()));
    }
}

// Takes the baselines for processor time and deliveries, so that the cost of the mass login stays
// out of the figures per delivery. The start time must be set before sample(), which counts from
// it.
void BotScenario::beginRunning() {
    m_phase = Phase::Running;
    m_runStartMs = m_clock.elapsed();
    m_serverCpuAtStart = ProcessUsage::of(m_serverPid).cpuSeconds;
    m_botCpuAtStart = ProcessUsage::of(QCoreApplication::applicationPid()).cpuSeconds;
    m_receivedAtStart = m_ledger.received.load();
    qCInfo(lcBotScenario).noquote() << QStringLiteral("%1 of %2 sessions in their rooms after %3 s")
                                           .arg(m_ledger.sessionsInRoom.load())
                                           .arg(m_slots.size())
                                           .arg(double(m_runStartMs) / 1000, 0, 'f', 1);
    sample();
    m_progressTimer.start();
    // Late joiners come at random times of the run's first half, into streams well under way.
    std::uniform_int_distribution<int> at(1000, std::max(1001, m_o.seconds * 500));
    for (Slot& s : m_slots)
        if (s.late)
            QTimer::singleShot(at(m_random), this, [this, &s] {
                if (m_phase == Phase::Running)
                    startSlot(s);
            });
}

// Senders take turns, and those outside a room are skipped: ten sessions in their rooms at ten
// messages per second send one each per second. The search stops after one full round. If nobody
// can send, the debt is kept and paid in a burst when somebody returns.
void BotScenario::tickSend() {
    const int n = int(m_slots.size());
    while (m_owedMessages >= 1) {
        int tries = 0;
        while (tries < n && !m_slots[size_t(m_nextSender)].inRoom) {
            m_nextSender = (m_nextSender + 1) % n;
            ++tries;
        }
        if (tries == n)
            return; // nobody in a room now; the debt waits
        BotSession* sender = m_slots[size_t(m_nextSender)].session;
        queuedCall(sender, [sender] { sender->sendOne(); });
        m_nextSender = (m_nextSender + 1) % n;
        m_owedMessages -= 1;
    }
}

// Four cuts and two holds come out as cut, hold, cut, cut, hold, cut: a hold is due whenever its
// share lags behind that of the cuts. Once the cuts are used up, or if none were asked for, the
// rest are holds.
void BotScenario::tickFaults() {
    while (m_owedFaults >= 1 && m_report.cuts + m_report.holds < quint64(m_o.cuts + m_o.holds)) {
        // Cuts and holds interleave in proportion.
        const bool hold =
            m_report.holds * quint64(std::max(1, m_o.cuts)) < m_report.cuts * quint64(m_o.holds) ||
            m_report.cuts >= quint64(m_o.cuts);
        const bool done = hold ? m_proxy->holdRandom(m_o.holdMs) : m_proxy->cutRandom();
        // Neither the counts nor the debt have changed at this point, so a fault that could not be
        // made is tried again on the next tick.
        if (!done)
            return;
        ++(hold ? m_report.holds : m_report.cuts);
        m_owedFaults -= 1;
    }
}

void BotScenario::tickChurn() {
    const qint64 now = m_clock.elapsed();
    std::uniform_int_distribution<size_t> pick(0, m_slots.size() - 1);
    std::uniform_real_distribution<double> coin(0, 1);
    while (m_owedChurn >= 1) {
        // The debt is paid even if the session picked turns out to be between states and is left
        // alone, so the real churn is somewhat below the nominal rate.
        m_owedChurn -= 1;
        Slot& s = m_slots[pick(m_random)];
        BotSession* session = s.session;
        // loggedIn is what was last ordered, inRoom what the session last reported. Requiring both
        // keeps a session that is still on its way back from being disturbed.
        if (s.loggedIn && s.inRoom) {
            if (m_o.rooms > 1 && coin(m_random) < 0.5) {
                // The draw can hit the room the session is already in.
                s.roomOrdinal = int(std::uniform_int_distribution<int>(0, m_o.rooms - 1)(m_random));
                const int ordinal = s.roomOrdinal;
                queuedCall(session, [session, ordinal] { session->switchToRoom(ordinal); });
            } else {
                s.loggedIn = false;
                s.loggedOutAtMs = now;
                queuedCall(session, [session] { session->logout(); });
            }
        } else if (!s.loggedIn && now - s.loggedOutAtMs > 1000) {
            s.loggedIn = true;
            queuedCall(session, [session] { session->login(); });
        }
    }
}

void BotScenario::beginSettling() {
    m_phase = Phase::Settling;
    // Taken from the ledger's clock, not from m_clock, because collectMedia() compares it with the
    // times at which pictures were shown.
    m_runEndUs = BotLedger::nowUs();
    m_phaseStartMs = m_clock.elapsed();
    for (Slot& s : m_slots) {
        // Churn stops with the running phase, so a session logged out now would stay out and
        // settling would wait for it until its time limit.
        if (!s.loggedIn) {
            s.loggedIn = true;
            BotSession* session = s.session;
            queuedCall(session, [session] { session->login(); });
        }
    }
}

void BotScenario::sample() {
    UsageSample u;
    u.atSeconds = double(m_clock.elapsed() - m_runStartMs) / 1000;
    u.serverRssKb = ProcessUsage::of(m_serverPid).rssKb;
    u.botRssKb = ProcessUsage::of(QCoreApplication::applicationPid()).rssKb;
    m_report.samples.append(u);
}

void BotScenario::progressLine() {
    // The progress lines also supply the memory series of the report: the interval between them
    // decides how finely growth can be judged.
    sample();
    const UsageSample& u = m_report.samples.last();
    const QString line =
        QStringLiteral(
            "[%1 s] in room %2/%3, sent %4, received %5, duplicated %6, out of order %7, not shown "
            "%8, delivery p50 %9 ms p99 %10 ms max %11 ms, reconnections %12, server rss %13 MB, "
            "bot rss %14 MB")
            .arg(u.atSeconds, 0, 'f', 0)
            .arg(m_ledger.sessionsInRoom.load())
            .arg(m_slots.size())
            .arg(m_ledger.sent.load())
            .arg(m_ledger.received.load())
            .arg(m_ledger.duplicated.load())
            .arg(m_ledger.outOfOrder.load())
            .arg(m_ledger.notShown.load())
            .arg(double(m_ledger.delivery.quantileUs(0.5)) / 1000, 0, 'f', 2)
            .arg(double(m_ledger.delivery.quantileUs(0.99)) / 1000, 0, 'f', 2)
            .arg(double(m_ledger.delivery.maxUs()) / 1000, 0, 'f', 2)
            .arg(m_ledger.reconnections.load())
            .arg(double(u.serverRssKb) / 1024, 0, 'f', 1)
            .arg(double(u.botRssKb) / 1024, 0, 'f', 1);
    QString media;
    if (m_o.scenario == BotOptions::Scenario::Media)
        media = QStringLiteral(", frames shown %1 missed %2 dropped %3, capture to display p50 %4 ms p99 "
                               "%5 ms, tone %6/%7 s")
                    .arg(m_ledger.framesShown.load())
                    .arg(m_ledger.framesMissed.load())
                    .arg(m_ledger.framesDropped.load())
                    .arg(double(m_ledger.captureToDisplay.quantileUs(0.5)) / 1000, 0, 'f', 1)
                    .arg(double(m_ledger.captureToDisplay.quantileUs(0.99)) / 1000, 0, 'f', 1)
                    .arg(m_ledger.toneSecondsHeard.load())
                    .arg(m_ledger.toneSecondsJudged.load());
    if (m_progress)
        m_progress(line + media);
    else
        qCInfo(lcBotScenario).noquote() << line + media;
}

void BotScenario::checkMembers() {
    // The rooms may hold members from elsewhere, such as another process of the same run. Names
    // that are not ours are ignored instead of being counted as errors.
    QSet<QString> ours;
    for (const Slot& s : m_slots)
        ours.insert(s.session->nickname());
    std::vector<RoomSnapshot> snaps(m_slots.size());
    QHash<qint32, QStringList> expected;
    for (size_t i = 0; i < m_slots.size(); ++i) {
        BotSession* session = m_slots[i].session;
        // The snapshot is taken on the session's own thread, and the wait keeps the reference to
        // the local vector valid. Sessions are asked one after another, so a change in between can
        // make lists differ; the repeated tries allow for that.
        blockingCall(session, [session, &snap = snaps[i]] { snap = session->snapshot(); });
        if (snaps[i].inRoom)
            expected[snaps[i].room].append(m_slots[i].session->nickname());
    }
    int wrong = 0;
    QString first;
    for (size_t i = 0; i < m_slots.size(); ++i) {
        if (!snaps[i].inRoom)
            continue;
        QStringList seen;
        for (const QString& m : snaps[i].members) {
            if (ours.contains(m))
                seen.append(m);
        }
        QStringList want = expected.value(snaps[i].room);
        want.sort();
        seen.sort();
        // Both lists are sorted, so order does not matter, but a name listed twice or missing
        // does.
        if (seen != want) {
            ++wrong;
            if (first.isEmpty())
                first = QStringLiteral("%1 in room %2 lists %3 of %4 members")
                            .arg(m_slots[i].session->nickname())
                            .arg(snaps[i].room)
                            .arg(seen.size())
                            .arg(want.size());
        }
    }
    if (wrong > 0 && ++m_memberTries < MEMBER_TRIES) {
        QTimer::singleShot(1000, this, &BotScenario::checkMembers);
        return;
    }
    m_report.memberMismatches = wrong;
    m_report.firstMismatch = first;
    finish();
}

void BotScenario::finish() {
    m_phase = Phase::Done;
    m_tick.stop();
    m_progressTimer.stop();
    // The closing sample and the room count are taken while the sessions are still connected; the
    // teardown below would spoil both.
    sample();
    BotReport& r = m_report;
    r.sessionsInRoom = m_ledger.sessionsInRoom.load();
    const ProcessUsage server = ProcessUsage::of(m_serverPid);
    const ProcessUsage bot = ProcessUsage::of(QCoreApplication::applicationPid());
    r.serverPid = m_serverPid;
    r.serverCpuSeconds =
        server.cpuSeconds >= 0 && m_serverCpuAtStart >= 0 ? server.cpuSeconds - m_serverCpuAtStart : -1;
    r.botCpuSeconds = bot.cpuSeconds >= 0 ? bot.cpuSeconds - m_botCpuAtStart : -1;
    // Counted from the same moment as the processor time it divides: two seconds of server time
    // over 10000 deliveries make 200 microseconds each.
    const quint64 delivered = m_ledger.received.load() - m_receivedAtStart;
    if (r.serverCpuSeconds >= 0 && delivered > 0)
        r.serverCpuPerDeliveryUs = r.serverCpuSeconds * 1e6 / double(delivered);
    // Memory growth after the start-up: from a sixth of the run (minute 5 of 30) to the end.
    if (r.samples.size() >= 2) {
        // The first sample at or after this point that has a reading is the base. Growing from
        // 50000 KB there to 55000 KB at the end gives 10 percent.
        const double from = r.samples.last().atSeconds / 6;
        for (const UsageSample& u : r.samples) {
            if (u.atSeconds >= from && u.serverRssKb > 0) {
                r.serverRssGrowthPercent =
                    100.0 * double(r.samples.last().serverRssKb - u.serverRssKb) / double(u.serverRssKb);
                break;
            }
        }
    }

    for (Slot& s : m_slots) {
        BotSession* session = s.session;
        blockingCall(session, [session] { session->teardown(); });
        // Every thread is asked to quit before any is waited for, so they wind down side by side
        // and not one after another.
        quitSoon(*s.thread);
    }
    // Past this loop no session thread runs, so the sessions' logs can be read from here without
    // locks.
    for (Slot& s : m_slots)
        waitForEnd(*s.thread);

    // Owed deliveries: to every other session that stayed in the room from the send until the
    // message had time to arrive. A message that nobody got, not even its sender's echo, while
    // the sender's own connection went within that time was most likely never accepted.
    r.scenario = BotOptions::scenarioName(m_o.scenario);
    r.sessions = int(m_slots.size());
    r.seconds = m_o.seconds;
    r.rate = m_o.rate;
    r.rooms = m_o.rooms;
    r.received = m_ledger.received.load();
    r.duplicated = m_ledger.duplicated.load();
    r.outOfOrder = m_ledger.outOfOrder.load();
    r.notShown = m_ledger.notShown.load();
    r.loginsFailed = quint64(m_ledger.loginsFailed.load());
    r.reconnections = m_ledger.reconnections.load();
    r.idChanges = m_ledger.idChanges.load();
    r.logouts = m_ledger.logouts.load();
    r.roomSwitches = m_ledger.roomSwitches.load();
    r.delivery = figures(m_ledger.delivery);
    r.backInRoom = figures(m_ledger.backInRoom);
    const QVector<SentMessage> log = m_ledger.sentLog();
    r.sent = quint64(log.size());
    for (const SentMessage& m : log) {
        const BotSession& sender = *m_slots[size_t(m.sender)].session;
        const QString name = sender.nickname();
        // The sender's echo is looked at first because it usually settles the question without
        // searching the other sessions. One copy anywhere proves that the server accepted the
        // message.
        bool anyGot = sender.echoed().contains(m.seq);
        for (size_t i = 0; i < m_slots.size() && !anyGot; ++i)
            anyGot = countOf(*m_slots[i].session, name, m.seq) > 0;
        if (!anyGot && !stayedThrough(sender.stays(), m.room, m.sentUs, m.sentUs + GRACE_US)) {
            ++r.unconfirmed;
            continue;
        }
        for (size_t i = 0; i < m_slots.size(); ++i) {
            const BotSession& x = *m_slots[i].session;
            // The sender is not owed its own message, and a session that left or arrived within
            // the grace period is not owed it either. If four sessions share a room throughout,
            // each message adds three to expected.
            if (int(i) == m.sender || !stayedThrough(x.stays(), m.room, m.sentUs, m.sentUs + GRACE_US))
                continue;
            ++r.expected;
            if (countOf(x, name, m.seq) > 0)
                continue;
            // Seen in the room's history after a return: it counts as recovered, not as received
            // live and not as lost.
            if (x.recovered().value(name).contains(m.seq)) {
                ++r.recovered;
                continue;
            }
            {
                if (r.lost < 5)
                    qCWarning(lcBotScenario) << x.nickname() << "never got" << name << "#" << m.seq;
                ++r.lost;
            }
        }
    }
    // Has to come before the sessions are deleted, since it reads their tallies.
    if (m_o.scenario == BotOptions::Scenario::Media)
        collectMedia();
    for (Slot& s : m_slots) {
        delete s.session; // its thread has ended
        s.session = nullptr;
    }
    emit finished(r);
}

void BotScenario::collectMedia() {
    MediaFigures& m = m_report.media;
    m_report.hasMedia = true;
    m.publishers = m_o.publishers;
    m.players = m_o.players;
    m.maxGapAllowedMs = m_o.maxGapMs;
    m.framesDecoded = m_ledger.framesDecoded.load();
    m.framesShown = m_ledger.framesShown.load();
    m.framesMissed = m_ledger.framesMissed.load();
    m.framesDropped = m_ledger.framesDropped.load();
    m.framesBackwards = m_ledger.framesBackwards.load();
    m.toneSecondsJudged = m_ledger.toneSecondsJudged.load();
    m.toneSecondsHeard = m_ledger.toneSecondsHeard.load();
    m.captureToDisplay = figures(m_ledger.captureToDisplay);
    LatencyHistogram firstPicture, firstPictureAge;
    // Every session plays every publisher but itself.
    for (const Slot& watcher : m_slots) {
        const MediaWatch* watch = watcher.session->media();
        for (int p = 0; p < m_o.publishers && p < int(m_slots.size()); ++p) {
            const BotSession& publisher = *m_slots[size_t(p)].session;
            if (&publisher == watcher.session || !watch)
                continue;
            // Publishers watch each other too: with two publishers and two players there are six
            // pairs, three watchers for each publisher.
            ++m.pairs;
            // A publisher the watcher has no tally for yields a default one, so the pair is still
            // counted and listed.
            const StreamTally t = watch->tallies().value(publisher.nickname());
            m.framesUnreadable += t.unreadable;
            m.maxGapMs = std::max(m.maxGapMs, double(t.maxGapMs));
            m.maxBlankMs = std::max(m.maxBlankMs, double(t.maxBlankMs));
            m.pairGaps.append(
                QStringLiteral("%1 <- %2: gap %3 ms, blank %4 ms, first picture %5 ms (%6 ms old)")
                    .arg(watcher.session->nickname(), publisher.nickname())
                    .arg(t.maxGapMs)
                    .arg(t.maxBlankMs)
                    .arg(t.firstPictureMs)
                    .arg(t.firstPictureAgeMs));
            // A negative time means that no first picture was recorded, and such a pair stays out
            // of the delays. The histogram takes microseconds, hence the factor of 1000.
            if (watcher.late && t.firstPictureMs >= 0) {
                firstPicture.add(t.firstPictureMs * 1000);
                firstPictureAge.add(std::max<qint64>(0, t.firstPictureAgeMs) * 1000);
            }
            // A last picture 1.5 seconds before the end of the run counts as advancing, one 2.5
            // seconds before it does not. Pictures shown during settling count as well, because
            // their times lie after the end.
            if (t.shown > 0 && t.lastShownUs >= m_runEndUs - ADVANCING_US)
                ++m.pairsAdvancing;
            else if (m.firstStuck.isEmpty())
                m.firstStuck = QStringLiteral("%1 saw %2 frames of %3, the last %4 s before the end")
                                   .arg(watcher.session->nickname())
                                   .arg(t.shown)
                                   .arg(publisher.nickname())
                                   .arg(t.shown ? double(m_runEndUs - t.lastShownUs) / 1e6 : 0, 0, 'f', 1);
        }
    }
    m.lateFirstPicture = figures(firstPicture);
    m.lateFirstPictureAge = figures(firstPictureAge);
}

} // namespace brivo::bot
