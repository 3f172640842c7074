#pragma once

#include "BotLedger.h"
#include "BotOptions.h"
#include "BotReport.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <memory>
#include <random>
#include <vector>

namespace brivo::bot {

class BotSession;
class FaultProxy;
struct ProcessUsage;

/// Runs one scenario: starts the sessions, drives messages, churn or faults for the given time,
/// lets the deliveries settle, checks the member lists and builds the report.
class BotScenario : public QObject {
    Q_OBJECT
public:
    explicit BotScenario(const BotOptions& options, QObject* parent = nullptr);
    ~BotScenario() override;

    /// Starts the run; finished() carries the report.
    void start();
    /// Where progress lines go (default stderr).
    void setProgressSink(std::function<void(const QString&)> sink) { m_progress = std::move(sink); }

signals:
    void finished(const brivo::bot::BotReport& report);

private:
    enum class Phase { Starting, Running, Settling, Checking, Done };

    struct Slot {
        std::unique_ptr<QThread> thread;
        BotSession* session = nullptr; ///< lives in `thread`; deleted when it ends
        bool inRoom = false;
        bool loggedIn = true;
        qint64 loggedOutAtMs = 0;
        int roomOrdinal = -1;
        bool late = false; ///< a player that joins at a random time of the run
        bool started = false;
    };

    void startNextSessions();
    void startSlot(Slot& s);
    void tickToggles(double dt);
    void beginRunning();
    void tickSend();
    void tickFaults();
    void tickChurn();
    void progressLine();
    void beginSettling();
    void checkMembers();
    void finish();
    void sample();
    int roomOrdinalFor(int index) const;
    void collectMedia();

    BotOptions m_o;
    BotLedger m_ledger;
    QTemporaryDir m_prefs;
    std::unique_ptr<FaultProxy> m_proxy;
    std::vector<Slot> m_slots;
    Phase m_phase = Phase::Starting;
    QElapsedTimer m_clock;
    qint64 m_runStartMs = 0;
    qint64 m_phaseStartMs = 0;
    qint64 m_runEndUs = 0;
    int m_started = 0;
    int m_early = 0; ///< sessions started before the run (all but the late joiners)
    double m_owedToggles = 0;
    int m_nextToggler = 0;
    int m_nextSender = 0;
    double m_owedMessages = 0;
    double m_owedFaults = 0;
    double m_owedChurn = 0;
    qint64 m_lastTickMs = 0;
    int m_memberTries = 0;
    QTimer m_startTimer;
    QTimer m_tick;
    QTimer m_progressTimer;
    std::mt19937 m_random{std::random_device{}()};
    qint64 m_serverPid = 0;
    double m_serverCpuAtStart = -1;
    double m_botCpuAtStart = -1;
    quint64 m_receivedAtStart = 0;
    BotReport m_report;
    std::function<void(const QString&)> m_progress;
};

} // namespace brivo::bot
