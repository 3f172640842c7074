/*
 * Runs one complete client on the calling thread and measures what it sends, receives and misses.
 * The client is driven through its login form, message input and media panel, and its signals come
 * back through the room and connection handlers. A stay opens in enter() and closes in leave(),
 * which also keep the shared ledger's count of sessions in a room balanced. Messages carry a stamp
 * with sender, number, time and run tag, which the receiving sessions parse to find delay,
 * duplicates and reordering. start() has to run first, and teardown() has to run on the same
 * thread before it ends.
 */
#include "BotSession.h"

#include "BotLedger.h"
#include "BotLog.h"
#include "MediaWatch.h"

#include "BrivoApp.h"
#include "BrivoAppStartup.h"
#include "chat/client/LocalPreferenceStore.h"
#include "chat/client/Options.h"
#include "chat/client/events/ServerEvent.h"
#include "chat/client/managers/LoginManager.h"
#include "chat/client/managers/MicrophoneManager.h"
#include "chat/client/managers/Red5CommandNetConnectionManager.h"
#include "chat/client/managers/RoomsManager.h"
#include "chat/client/managers/ServerEventsManager.h"
#include "chat/client/models/ChatClient.h"
#include "chat/client/models/ChatRoom.h"
#include "media/MediaDevices.h"
#include "media/Microphone.h"
#include "preloader/Config.h"
#include "util/Singleton.h"
#include "views/Home.h"
#include "views/Login.h"
#include "views/main/ChatView.h"
#include "views/support/ChatInputGroup.h"
#include "views/support/ConversationModel.h"

#include <QRegularExpression>

namespace brivo::bot {

namespace {
// The captures are sender, sequence number, send time in microseconds and run tag: "bot7 #12 @5000
// r1" gives bot7, 12, 5000 and r1. The match is not anchored, so a stamp is found inside a row's
// HTML as well. Nicknames and tags must stay within these character sets, or they are captured cut
// short. Being thread_local, the compiled pattern is not shared between session threads.
const QRegularExpression& stampPattern() {
    thread_local const QRegularExpression stamp(
        QStringLiteral("([A-Za-z0-9_-]+) #(\\d+) @(\\d+) ([A-Za-z0-9~_-]+)"));
    return stamp;
}
// The view handles "message.room" at the default priority; the session looks before and after.
constexpr int BEFORE_VIEW = 3;
constexpr int AFTER_VIEW = -1;
} // namespace

BotSession::BotSession(int index, const SessionSetup& setup, BotLedger* ledger)
    : m_index(index)
    , m_setup(setup)
    , m_ledger(ledger) {}

BotSession::~BotSession() = default;

// The order matters: the thread is registered before the first getInstance(), the addresses and
// preference directory are set before the app is created, and the handlers are connected before
// the app starts, so no early signal is missed.
void BotSession::start() {
    // This thread runs a whole client of its own.
    Singletons::registerClientThread();
    Config::getInstance()->setRed5Address(m_setup.rtmpUrl);
    Config::getInstance()->setServerAddress(m_setup.webUrl);
    LocalPreferenceStore::setStorageDirectory(m_setup.prefsDir);
    m_app = BrivoApp::getInstance();
    // Single shot, so settings received again later do not submit the login form a second time.
    connect(m_app->startup(), &BrivoAppStartup::startupSettingsReceived, this, &BotSession::login,
            Qt::SingleShotConnection);
    connect(m_app, &BrivoApp::firstRoomEntered, this, &BotSession::onFirstRoom);
    connect(RoomsManager::getInstance(), &RoomsManager::roomSwitched, this, &BotSession::onSwitched);
    connect(Red5CommandNetConnectionManager::getInstance(), &Red5CommandNetConnectionManager::disconnected,
            this, &BotSession::onDisconnected);
    connect(LoginManager::getInstance(), &LoginManager::loginEventLoginFailed, this,
            [this](const QString& why) {
                m_ledger->loginsFailed.fetch_add(1, std::memory_order_relaxed);
                qCWarning(lcBotSession) << m_setup.nickname << "login refused:" << why;
            });
    auto* events = ServerEventsManager::getInstance();
    // Notes the row count before the view adds the message; onMessage() compares against it
    // afterwards to tell whether a row appeared.
    events->subscribe(
        ServerEvent::MESSAGE_ROOM, this,
        [this](ServerEvent&) {
            m_rowsBefore = m_app->home() ? m_app->home()->chat()->textAreaChat()->count() : 0;
        },
        BEFORE_VIEW);
    events->subscribe(ServerEvent::MESSAGE_ROOM, this, &BotSession::onMessage, AFTER_VIEW);
    m_app->start();
    if (m_setup.watchMedia)
        m_media = new MediaWatch(m_ledger, this);
}

void BotSession::login() {
    // From here on a lost connection counts as an outage to be timed, see onDisconnected().
    m_wantLoggedIn = true;
    Login* form = m_app->login();
    form->setGuest(m_setup.password.isEmpty());
    form->setUsername(m_setup.nickname);
    if (!m_setup.password.isEmpty())
        form->setPassword(m_setup.password);
    form->loginButton();
}

void BotSession::logout() {
    if (!m_wantLoggedIn || !m_app->home())
        return;
    // Cleared before the client logs out, so the disconnection that follows is not taken for a
    // loss and starts no outage timing.
    m_wantLoggedIn = false;
    leave();
    m_ledger->logouts.fetch_add(1, std::memory_order_relaxed);
    m_app->home()->logout();
}

// Without a chosen ordinal, or before the room list is there, the current room is the target.
// Otherwise the ordinal wraps over the list sorted by index: ordinal 5 with 3 rooms gives 5 % 3 =
// 2, the third room. The sort works on a local copy.
qint32 BotSession::targetRoomId() const {
    auto* rooms = RoomsManager::getInstance();
    QList<QSharedPointer<ChatRoom>> list = rooms->roomList();
    if (m_roomOrdinal < 0 || list.isEmpty())
        return rooms->currentRoomId();
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return a->index() < b->index(); });
    return list.at(m_roomOrdinal % list.size())->id();
}

void BotSession::switchToRoom(int ordinal) {
    // Stored even when the session is out of the room, since onFirstRoom() reads it after the next
    // login.
    m_roomOrdinal = ordinal;
    auto* rooms = RoomsManager::getInstance();
    const qint32 target = targetRoomId();
    if (!m_inRoom || rooms->currentRoomId() == target)
        return;
    // The stay ends before the switch is requested and the next one begins in onSwitched(). In
    // between m_inRoom is false, so sendOne() sends nothing.
    leave();
    m_ledger->roomSwitches.fetch_add(1, std::memory_order_relaxed);
    rooms->switchRoomById(target);
}

// Reads the rows added since the connection was lost and keeps the numbers stamped with this run's
// tag. They go into a set, so a message shown twice counts once. Resetting m_rowsAtLoss to -1
// makes a further call do nothing until the next loss.
void BotSession::takeHistory() {
    if (m_rowsAtLoss < 0 || !m_app->home())
        return;
    const ConversationModel* text = m_app->home()->chat()->textAreaChat();
    for (int row = m_rowsAtLoss; row < text->count(); ++row) {
        const QRegularExpressionMatch m = stampPattern().match(text->html(row));
        if (m.hasMatch() && m.captured(4) == m_setup.runTag)
            m_recovered[m.captured(1)].insert(m.captured(2).toInt());
    }
    m_rowsAtLoss = -1;
}

void BotSession::onFirstRoom() {
    // The room's last messages have just been shown: what the session missed while away.
    takeHistory();
    const qint32 id = Options::getInstance()->userId();
    // Zero means no outage is open, so a first login or one after a logout adds neither a
    // reconnection nor an id change.
    if (m_lostAtUs != 0) {
        m_ledger->backInRoom.add(BotLedger::nowUs() - m_lostAtUs);
        m_ledger->reconnections.fetch_add(1, std::memory_order_relaxed);
        m_lostAtUs = 0;
        // A silent re-login returns to the same account.
        if (id != m_userId)
            m_ledger->idChanges.fetch_add(1, std::memory_order_relaxed);
    }
    m_userId = id;
    auto* rooms = RoomsManager::getInstance();
    const qint32 target = targetRoomId();
    // No stay is recorded for a start-up room that is not the target; onSwitched() enters the
    // target once the switch is done.
    if (target != rooms->currentRoomId()) {
        rooms->switchRoomById(target);
        return;
    }
    enter(rooms->currentRoomId());
}

void BotSession::onSwitched() {
    enter(RoomsManager::getInstance()->currentRoomId());
}

void BotSession::onDisconnected() {
    // Only the first disconnection of an outage sets the time and the row mark. Failed retries
    // leave them alone, so backInRoom covers the whole absence.
    if (m_wantLoggedIn && m_lostAtUs == 0) {
        m_lostAtUs = BotLedger::nowUs();
        m_rowsAtLoss = m_app->home() ? m_app->home()->chat()->textAreaChat()->count() : -1;
    }
    leave();
}

void BotSession::enter(qint32 room) {
    // A stay still open is closed first, so stays never overlap and each increment of
    // sessionsInRoom has its decrement.
    if (m_inRoom)
        leave();
    m_inRoom = true;
    m_stays.append({room, BotLedger::nowUs()});
    m_ledger->sessionsInRoom.fetch_add(1, std::memory_order_relaxed);
    emit inRoomChanged(m_index, true);
    if (m_setup.publisher && !m_publishing)
        startPublishing();
}

void BotSession::startPublishing() {
    // As a user would: the synthetic devices in the settings panel, then webcam, microphone and
    // hands-free speaking on. The client republishes by itself after a reconnection.
    if (!m_app->home())
        return;
    // Never reset, so entering another room or coming back after a loss does not set up the
    // devices again.
    m_publishing = true;
    ChatViewMediaControls* controls = m_app->home()->chat()->media();
    controls->createWebcamArea();
    controls->selectCamera(int(controls->availableCameras().indexOf(media::MediaDevices::kTestPattern)));
    controls->selectMicrophone(int(controls->availableMics().indexOf(media::MediaDevices::kTestTone)));
    // The tone is a measuring signal, and a steady tone is what noise suppression exists to
    // remove: the panel's processing switches go off, as a user testing his line would set them.
    if (media::Microphone* mic = MicrophoneManager::getInstance()->microphone())
        mic->processing()->setSettings({false, false, false, false});
    // One publish request at a time: a second one before the server confirmed the first would
    // leave the camera's waiting callback unrun.
    connect(
        controls, &ChatViewMediaControls::videoEnabledChanged, this,
        [controls] {
            controls->toggleVoice(true);
            controls->toggleHandsfree(true);
        },
        Qt::SingleShotConnection);
    // Comes after the connection above, so a signal emitted during this very call still switches
    // the microphone on.
    controls->toggleCamera(true);
}

// Steps through a cycle of four calls; the fifth starts again at case 0. The cycle relies on the
// state startPublishing() leaves, microphone on and hands-free, and each case starts from the
// state the previous one left.
void BotSession::toggleMicrophone() {
    if (!m_publishing || !m_app->home())
        return;
    ChatViewMediaControls* controls = m_app->home()->chat()->media();
    switch (m_micToggles++ % 4) {
    case 0: // hands-free off, microphone off
        controls->toggleHandsfree(false);
        controls->toggleVoice(false);
        break;
    case 1: // on, talking by the button
        controls->toggleVoice(true);
        controls->talkPressed();
        break;
    case 2: // released, microphone off
        controls->talkReleased();
        controls->toggleVoice(false);
        break;
    default: // on again, hands-free
        controls->toggleVoice(true);
        controls->toggleHandsfree(true);
        break;
    }
}

// Does nothing when already out, so callers need not check. m_stays.last() exists here because
// enter() appends a stay whenever it sets m_inRoom.
void BotSession::leave() {
    if (!m_inRoom)
        return;
    m_inRoom = false;
    m_stays.last().outUs = BotLedger::nowUs();
    m_ledger->sessionsInRoom.fetch_sub(1, std::memory_order_relaxed);
    emit inRoomChanged(m_index, false);
}

void BotSession::sendOne() {
    if (!m_inRoom || !m_app->home())
        return;
    ChatView* chat = m_app->home()->chat();
    // Numbers start at 1 and are used up even by a refused message, so a gap in them is not in
    // itself a loss; the ledger holds the numbers really sent.
    const int seq = ++m_seq;
    const qint64 now = BotLedger::nowUs();
    const int rows = chat->textAreaChat()->count();
    chat->inputGroup()->input()->setText(
        QStringLiteral("%1 #%2 @%3 %4").arg(m_setup.nickname).arg(seq).arg(now).arg(m_setup.runTag));
    chat->inputGroup()->enterPressed();
    // The view shows the user's own message when it sends it; nothing shown means refused here.
    if (chat->textAreaChat()->count() > rows)
        m_ledger->recordSent({m_index, seq, RoomsManager::getInstance()->currentRoomId(), now});
    else
        qCWarning(lcBotSession) << m_setup.nickname << "message" << seq << "refused by the input";
}

// Runs after the view has handled the message. The session's own messages go to m_echoed and stay
// out of the received and delivery figures.
void BotSession::onMessage(ServerEvent& e) {
    const QRegularExpressionMatch m = stampPattern().match(e.getBodyAsString());
    if (!m.hasMatch() || m.captured(4) != m_setup.runTag)
        return;
    const QString sender = m.captured(1);
    const int seq = m.captured(2).toInt();
    if (sender == m_setup.nickname) {
        m_echoed.insert(seq);
        return;
    }
    const qint64 now = BotLedger::nowUs();
    m_ledger->received.fetch_add(1, std::memory_order_relaxed);
    // Both times come from BotLedger::nowUs(), sender's and receiver's, so the difference is the
    // delay from input to handler.
    m_ledger->delivery.add(now - m.captured(3).toLongLong());
    auto& counts = m_received[sender];
    // The number indexes a vector, so this bound keeps a stray value in a message text from
    // forcing a huge allocation.
    if (seq < 0 || seq > 10'000'000)
        return;
    if (counts.size() <= size_t(seq))
        counts.resize(size_t(seq) + 1, 0);
    // Stops at 255, since a quint8 would wrap to 0 and the message would look as if it had never
    // come.
    if (counts[seq] < 255)
        ++counts[seq];
    // Every copy after the first counts: three arrivals of one number make two duplicates.
    if (counts[seq] > 1)
        m_ledger->duplicated.fetch_add(1, std::memory_order_relaxed);
    // Holds the highest number seen from this sender, 0 at first. Arrivals 1, 3, 2, 4 count one
    // out of order, the 2; a repeat of the highest counts none.
    int& last = m_lastSeq[sender];
    if (seq < last)
        m_ledger->outOfOrder.fetch_add(1, std::memory_order_relaxed);
    last = std::max(last, seq);
    if (!m_app->home() || m_app->home()->chat()->textAreaChat()->count() <= m_rowsBefore)
        m_ledger->notShown.fetch_add(1, std::memory_order_relaxed);
}

RoomSnapshot BotSession::snapshot() const {
    RoomSnapshot s;
    s.inRoom = m_inRoom;
    if (!m_inRoom)
        return s;
    const ChatRoom* room = RoomsManager::getInstance()->currentRoomObject();
    // The session can be in a room while the client has no room object; the result then says
    // inRoom with room 0 and no members.
    if (!room)
        return s;
    s.room = room->id();
    for (const auto& c : room->chatClients())
        s.members.append(c->nicknameCensored());
    // Sorted so that lists from different sessions can be compared whatever order their clients
    // hold.
    s.members.sort();
    return s;
}

// Closes the open stay and finishes the media watch first, because MediaWatch::finish() still
// reaches for the stream manager singleton. The singletons go after that, and m_app is cleared as
// it came from one. The collected stays and counts remain readable.
void BotSession::teardown() {
    leave();
    if (m_media)
        m_media->finish();
    ServerEventsManager::getInstance()->unsubscribe({}, this);
    Singletons::resetAll();
    LocalPreferenceStore::resetAll();
    m_app = nullptr;
}

} // namespace brivo::bot
