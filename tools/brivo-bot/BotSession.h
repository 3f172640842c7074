#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <limits>
#include <vector>

namespace brivo {
class BrivoApp;
class ServerEvent;
} // namespace brivo

namespace brivo::bot {

class BotLedger;
class MediaWatch;

/// Where a session is told to connect and how it logs in.
struct SessionSetup {
    QString rtmpUrl;
    QString webUrl;
    QString nickname;
    QString password;        ///< empty: a guest login under the nickname
    QString prefsDir;        ///< the session's own preference stores
    QString runTag;          ///< marks this run's messages
    bool watchMedia = false; ///< reads the pictures and sound the client plays
    bool publisher = false;  ///< publishes "Test pattern" and "Test tone" once in its room
};

/// A stretch of time a session spent in one room, as its own client saw it.
struct RoomStay {
    qint32 room = 0;
    qint64 inUs = 0;
    qint64 outUs = std::numeric_limits<qint64>::max();
};

/// What a session sees of its room when asked.
struct RoomSnapshot {
    bool inRoom = false;
    qint32 room = 0;
    QStringList members;
};

/// One simulated user: the whole client (login screen, shell, managers, chat view) without a
/// window, in its own thread so its singletons are its own. Every slot runs in that thread.
class BotSession : public QObject {
    Q_OBJECT
public:
    BotSession(int index, const SessionSetup& setup, BotLedger* ledger);
    ~BotSession() override;

    int index() const { return m_index; }
    QString nickname() const { return m_setup.nickname; }

    // Read once the session's thread has stopped.
    const QVector<RoomStay>& stays() const { return m_stays; }
    /// Live messages received per sender nickname: the count of each sequence number.
    const QHash<QString, std::vector<quint8>>& received() const { return m_received; }
    const QSet<int>& echoed() const { return m_echoed; }
    /// Messages shown from the room's stored history on a return, per sender nickname.
    const QHash<QString, QSet<int>>& recovered() const { return m_recovered; }
    /// What the session saw and heard of the publishers (null unless it watches media).
    const MediaWatch* media() const { return m_media; }

public slots:
    /// Opens the connection and logs in once the start-up settings are in.
    void start();
    /// Sends one numbered message to the room through the message input.
    void sendOne();
    /// Moves to the room at this place of the room list in index order (wrapping); -1 stays
    /// in the start-up room. Also where the session goes after every later login.
    void switchToRoom(int ordinal);
    void logout();
    void login();
    /// A publisher switches its microphone: off, then on again hands-free or by push-to-talk in turn.
    void toggleMicrophone();
    RoomSnapshot snapshot() const;
    /// Ends the client's singletons in this thread, before the thread stops.
    void teardown();

signals:
    void inRoomChanged(int index, bool inRoom);

private:
    void onFirstRoom();
    void onSwitched();
    void onDisconnected();
    void onMessage(ServerEvent& e);
    void takeHistory();
    void enter(qint32 room);
    qint32 targetRoomId() const;
    void leave();
    void startPublishing();

    const int m_index;
    const SessionSetup m_setup;
    BotLedger* m_ledger;
    BrivoApp* m_app = nullptr;
    bool m_inRoom = false;
    bool m_wantLoggedIn = false;
    int m_roomOrdinal = -1;
    int m_seq = 0;
    int m_rowsBefore = 0;
    qint64 m_lostAtUs = 0;
    QVector<RoomStay> m_stays;
    QHash<QString, std::vector<quint8>> m_received;
    QHash<QString, int> m_lastSeq;
    QSet<int> m_echoed;
    QHash<QString, QSet<int>> m_recovered;
    int m_rowsAtLoss = -1;
    qint32 m_userId = 0;
    MediaWatch* m_media = nullptr;
    bool m_publishing = false;
    int m_micToggles = 0;
};

} // namespace brivo::bot

Q_DECLARE_METATYPE(brivo::bot::RoomSnapshot)
