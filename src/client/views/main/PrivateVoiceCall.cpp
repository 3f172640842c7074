/*
 * Runs one voice call with a partner: local actions and the partner's events move a single state,
 * which setState passes on to the panel, the ringing and the visibility flags. For an outgoing
 * call, call() posts the invitation, onAccept publishes the own stream and posts its id with PLAY,
 * and onPlay starts the partner's stream. For an incoming one, onInvite rings and accept() posts
 * ACCEPT, publishes and posts PLAY. PLAY and STOP arrive only while subscribePlayAndStop is in
 * effect, which is separate from subscribe().
 */
#include "views/main/PrivateVoiceCall.h"

#include "chat/client/Options.h"
#include "chat/client/PrivateVoiceChatState.h"
#include "chat/client/ServerEventScope.h"
#include "chat/client/SoundType.h"
#include "chat/client/events/ServerEvent.h"
#include "chat/client/managers/BlockedManager.h"
#include "chat/client/managers/Red5CommandNetConnectionManager.h"
#include "chat/client/managers/ServerEventsManager.h"
#include "chat/client/managers/SoundsManager.h"
#include "chat/client/models/ChatClient.h"
#include "chat/client/service/red5/DataRed5Service.h"
#include "mediastream/managers/PrivateCallStreams.h"
#include "util/VariantUtil.h"
#include "views/ViewsLog.h"
#include "views/support/CallDisplay.h"

namespace brivo {

namespace {
const QString PRIVATE_CALLING = QStringLiteral("privatecalling.mp3");
const QString CALL_CUT_OFF = QStringLiteral("The call was cut off.");

QString panelState(int state) {
    switch (state) {
    case PrivateVoiceChatState::WAITING_REMOTE_RESPONSE:
        return QStringLiteral("waitingRemoteResponse");
    case PrivateVoiceChatState::WAITING_LOCAL_RESPONSE:
        return QStringLiteral("waitingLocalResponse");
    case PrivateVoiceChatState::IN_PROGRESS:
        return QStringLiteral("inProgress");
    // DISABLED and unknown values end up here, so the panel is always given a state name.
    default:
        return QStringLiteral("disabled");
    }
}
} // namespace

PrivateVoiceCall::PrivateVoiceCall(CallDisplay* panel, QObject* parent)
    : QObject(parent)
    , m_panel(panel) {
    connect(m_panel, &CallDisplay::acceptCall, this, &PrivateVoiceCall::accept);
    connect(m_panel, &CallDisplay::dismissCall, this, &PrivateVoiceCall::dismiss);
}

// Gives back the sound and the streams but posts nothing; if the partner is to learn that the call
// is over, end() or endOnClose() must have run before.
PrivateVoiceCall::~PrivateVoiceCall() {
    drop();
}

void PrivateVoiceCall::subscribe() {
    auto* events = ServerEventsManager::getInstance();
    events->subscribe(ServerEvent::INVITE_PRIVATEVOICE, this, &PrivateVoiceCall::onInvite);
    events->subscribe(ServerEvent::INVITE_PRIVATEVOICE_FORCE, this, &PrivateVoiceCall::onInviteForce);
    events->subscribe(ServerEvent::PRIVATEVOICE_ACCEPT, this, &PrivateVoiceCall::onAccept);
    events->subscribe(ServerEvent::PRIVATEVOICE_REJECT, this, &PrivateVoiceCall::onReject);
    events->subscribe(ServerEvent::NOTIFICATION_USER_LOGGED_OUT, this, &PrivateVoiceCall::onPartnerGone);
    events->subscribe(ServerEvent::NOTIFICATION_USER_TIMED_OUT, this, &PrivateVoiceCall::onPartnerGone);
    for (const QString& type : {ServerEvent::NOTIFICATION_USER_KICKED, ServerEvent::NOTIFICATION_USER_BANNED,
                                ServerEvent::NOTIFICATION_USER_DELETED})
        events->subscribe(type, this, &PrivateVoiceCall::onPartnerGone);
    connect(Red5CommandNetConnectionManager::getInstance(), &Red5CommandNetConnectionManager::disconnected,
            this, &PrivateVoiceCall::onConnectionLost);
}

void PrivateVoiceCall::subscribePlayAndStop() {
    auto* events = ServerEventsManager::getInstance();
    events->subscribe(ServerEvent::PRIVATEVOICE_PLAY, this, &PrivateVoiceCall::onPlay);
    events->subscribe(ServerEvent::PRIVATEVOICE_STOP, this, &PrivateVoiceCall::onStop);
}

void PrivateVoiceCall::unsubscribePlayAndStop() {
    auto* events = ServerEventsManager::getInstance();
    for (const QString& type : {ServerEvent::PRIVATEVOICE_PLAY, ServerEvent::PRIVATEVOICE_STOP})
        events->unsubscribe(type, this);
}

void PrivateVoiceCall::setState(int state, bool updatePanel) {
    // Waiting for the local answer is the one state that may ring, so each way out of it, whether
    // accepted, dismissed or cut off, silences the sound here.
    if (state != PrivateVoiceChatState::WAITING_LOCAL_RESPONSE)
        stopRinging();
    if (state != m_state)
        qCInfo(lcPrivateVoiceCall) << "voice call with" << (m_partner ? m_partner->id() : 0) << "now"
                                   << panelState(state);
    m_state = state;
    // Skipped only for onAccept, where m_state is already IN_PROGRESS while the panel still shows
    // "waitingRemoteResponse".
    if (updatePanel)
        m_panel->setCurrentState(panelState(state));
    const bool started = state != PrivateVoiceChatState::DISABLED;
    // A started call brings the call view forward and DISABLED brings back the chat, overriding an
    // earlier showChat or showCall. The flags are set before the three signals, so a listener to
    // one of them reads matching values. The signals go out even if the state is unchanged.
    setShown(started, started, !started);
    emit startedChanged();
    emit shownChanged();
    emit stateChanged();
}

void PrivateVoiceCall::setShown(bool started, bool call, bool chat) {
    m_started = started;
    m_callShown = call;
    m_chatShown = chat;
}

// Changes the view only: m_started is passed through, so the call goes on behind the chat.
void PrivateVoiceCall::showChat() {
    setShown(m_started, false, true);
    emit shownChanged();
}

void PrivateVoiceCall::showCall() {
    setShown(m_started, true, false);
    emit shownChanged();
}

// False when there is no partner, so handlers that return on a false result can use m_partner
// afterwards without a check of their own.
bool PrivateVoiceCall::fromPartner(const ServerEvent& e) const {
    return e.isSenderChatClientExists() && m_partner && e.senderId() == m_partner->id();
}

void PrivateVoiceCall::post(const QString& type, const QVariant& body, const QSharedPointer<ChatClient>& to) {
    // A null recipient makes this a silent no-op, so callers need not test for it.
    if (to)
        DataRed5Service().postEvent(ServerEventScope::PERSONAL, type, body, Options::getInstance()->userId(),
                                    to->id());
}

void PrivateVoiceCall::drop() {
    stopRinging();
    releaseStreams();
}

// Can be called repeatedly: the two flags say what is held and are cleared before the stream
// manager is called, so nothing is given back twice. Streams are deleted for the client they were
// opened with, which after onInviteForce need not be m_partner. Without a stream manager the
// members are still reset.
void PrivateVoiceCall::releaseStreams() {
    auto* streams = PrivateCallStreams::instance();
    if (m_holdsIncoming) {
        m_holdsIncoming = false;
        if (streams)
            streams->deletePrivateStream(m_incomingFrom);
        m_incomingFrom.reset();
    }
    if (m_holdsSend) {
        m_holdsSend = false;
        if (streams)
            streams->deletePrivateSendStream(m_sendStreamTo);
        m_sendStreamTo.reset();
    }
    m_sendStreamId.clear();
}

void PrivateVoiceCall::publishOutgoing(const QSharedPointer<ChatClient>& to, bool withMicrophone) {
    auto* streams = PrivateCallStreams::instance();
    if (!streams || !to)
        return;
    if (m_holdsSend) // one outgoing stream per call; the newer one replaces it
        streams->deletePrivateSendStream(m_sendStreamTo);
    m_sendStreamId = streams->createPrivateSendStream(to, withMicrophone);
    // An empty id means that no stream was created; nothing is then held and no client is
    // remembered for a later release.
    m_holdsSend = !m_sendStreamId.isEmpty();
    m_sendStreamTo = m_holdsSend ? to : QSharedPointer<ChatClient>();
}

void PrivateVoiceCall::startRinging() {
    if (!m_ringHandle) {
        // A handle of 0 stands for silence. If the sound could not be started, no signal is sent
        // and a later call tries again.
        m_ringHandle = SoundsManager::getInstance()->playLooped(PRIVATE_CALLING);
        if (m_ringHandle)
            emit ringingChanged();
    }
}

void PrivateVoiceCall::stopRinging() {
    if (m_ringHandle) {
        SoundsManager::getInstance()->stopLooped(std::exchange(m_ringHandle, 0));
        emit ringingChanged();
    }
}

// Local controls --------------------------------------------------------------------------------

void PrivateVoiceCall::call() {
    if (!m_partner || m_started)
        return;
    emit notice(QStringLiteral("Waiting for ") + m_partner->nicknameCensored() + QStringLiteral(" voice..."));
    // Only the invitation goes out here; the own stream is not published until the partner's
    // ACCEPT reaches onAccept.
    post(ServerEvent::INVITE_PRIVATEVOICE, QString(), m_partner);
    setState(PrivateVoiceChatState::WAITING_REMOTE_RESPONSE);
}

void PrivateVoiceCall::end() {
    if (m_partner) {
        releaseStreams();
        post(ServerEvent::PRIVATEVOICE_STOP, QString(), m_partner);
    }
    setState(PrivateVoiceChatState::DISABLED);
}

void PrivateVoiceCall::accept() {
    // A click that arrives after the caller has given up finds another state and is ignored, so no
    // stream is opened for a dead call.
    if (!m_partner || m_state != PrivateVoiceChatState::WAITING_LOCAL_RESPONSE)
        return;
    post(ServerEvent::PRIVATEVOICE_ACCEPT, QString(), m_partner);
    // Must come before PLAY, whose body is the m_sendStreamId that this call fills in. ACCEPT has
    // already gone out, so the partner can publish his side meanwhile.
    publishOutgoing(m_partner, true);
    emit notice(QStringLiteral("Ready to talk"));
    post(ServerEvent::PRIVATEVOICE_PLAY, m_sendStreamId, m_partner);
    setState(PrivateVoiceChatState::IN_PROGRESS);
}

void PrivateVoiceCall::dismiss() {
    if (m_state != PrivateVoiceChatState::WAITING_LOCAL_RESPONSE)
        return;
    post(ServerEvent::PRIVATEVOICE_REJECT, QString(), m_partner);
    setState(PrivateVoiceChatState::DISABLED);
}

void PrivateVoiceCall::showInvitation() {
    // The state is set before the sound starts, so listeners to stateChanged already see the
    // invitation when ringingChanged follows.
    setState(PrivateVoiceChatState::WAITING_LOCAL_RESPONSE);
    startRinging();
}

void PrivateVoiceCall::endOnClose() {
    // Any started call is ended towards the partner, so that a ringing or waiting side stops too.
    if (m_started && m_partner)
        post(ServerEvent::PRIVATEVOICE_STOP, QString(), m_partner);
    // Done even when no call was started, because onInviteForce publishes a stream without
    // changing the state.
    releaseStreams();
    setState(PrivateVoiceChatState::DISABLED);
}

// Signals from the partner ----------------------------------------------------------------------

void PrivateVoiceCall::onInvite(ServerEvent& e) {
    const auto sender = e.senderChatClient();
    // An invitation without a sender or from a blocked one is dropped without a reply. A hosted
    // call that is idle takes invitations from other senders too; once started, or when not
    // hosted, it listens to its partner alone.
    if (!sender || BlockedManager::getInstance()->isBlocked(sender))
        return;
    // A window talks to its own partner only; a started call is not taken over by another caller.
    if ((!m_hosted || m_started) && !fromPartner(e))
        return;
    showInvitation();
}

void PrivateVoiceCall::onInviteForce(ServerEvent& e) {
    const auto sender = e.senderChatClient();
    if (!sender || BlockedManager::getInstance()->isBlocked(sender))
        return;
    if (!m_hosted && !fromPartner(e))
        return;
    // Answered without asking the user: the stream is published with withMicrophone false, and the
    // state, the panel and the ringing stay as they are.
    publishOutgoing(sender, false);
    post(ServerEvent::PRIVATEVOICE_ACCEPT, QString(), sender);
}

void PrivateVoiceCall::onAccept(ServerEvent& e) {
    // Only the first ACCEPT counts. A repeated one finds IN_PROGRESS and is ignored, where it
    // would otherwise replace the stream already published.
    if (!fromPartner(e) || m_state != PrivateVoiceChatState::WAITING_REMOTE_RESPONSE)
        return;
    emit notice(m_partner->nicknameCensored() + QStringLiteral(" accepted voice chat."));
    publishOutgoing(m_partner, true);
    post(ServerEvent::PRIVATEVOICE_PLAY, m_sendStreamId, m_partner);
    // The panel keeps waiting until the partner's stream plays.
    setState(PrivateVoiceChatState::IN_PROGRESS, false);
}

void PrivateVoiceCall::onReject(ServerEvent& e) {
    if (!fromPartner(e) || !m_started)
        return;
    emit notice(m_partner->nicknameCensored() + QStringLiteral(" rejected voice chat."));
    releaseStreams();
    setState(PrivateVoiceChatState::DISABLED);
}

void PrivateVoiceCall::onPlay(ServerEvent& e) {
    if (!fromPartner(e) || !m_started)
        return;
    // The far id has to be set before playPrivateStream, because that call is handed nothing but
    // the partner.
    m_partner->setFarId(VariantUtil::toString(e.body()));
    auto* streams = PrivateCallStreams::instance();
    // A further PLAY does not open a second incoming stream. If playing fails the state is left
    // alone, so a caller's panel goes on waiting.
    if (!m_holdsIncoming) {
        if (!streams || !streams->playPrivateStream(m_partner))
            return;
        m_holdsIncoming = true;
        m_incomingFrom = m_partner;
    }
    // On the caller's side m_state is already IN_PROGRESS; this call is what moves the panel out
    // of waiting.
    setState(PrivateVoiceChatState::IN_PROGRESS);
}

void PrivateVoiceCall::onStop(ServerEvent& e) {
    // A STOP that crosses with a local hang-up finds the call no longer started and gives no
    // second notice.
    if (!fromPartner(e) || !m_started)
        return;
    releaseStreams();
    emit notice(m_partner->nicknameCensored() + QStringLiteral(" has disabled voice chat."));
    setState(PrivateVoiceChatState::DISABLED);
}

void PrivateVoiceCall::onPartnerGone(ServerEvent& e) {
    if (!m_started || !m_partner)
        return;
    // Logged out, kicked, banned or deleted: the body names him (a ban as "clientId");
    // timed out: the sender is he.
    qint32 gone = e.senderId();
    // A body holding "clientId" 42 gives 42. A body that is not a map turns into an empty one, and
    // the id is then read by bodyAsId.
    if (e.type() != ServerEvent::NOTIFICATION_USER_TIMED_OUT) {
        const QVariantMap body = e.body().toMap();
        gone = body.contains(QStringLiteral("clientId"))
                   ? VariantUtil::toInt(body.value(QStringLiteral("clientId")))
                   : e.bodyAsId();
    }
    // These events can concern other users as well; only the partner's departure ends the call.
    if (gone != m_partner->id())
        return;
    releaseStreams();
    // A time-out is his connection lost, not his choice: the call can be made again.
    emit notice(e.type() == ServerEvent::NOTIFICATION_USER_TIMED_OUT
                    ? CALL_CUT_OFF
                    : m_partner->nicknameCensored() + QStringLiteral(" has disabled voice chat."));
    setState(PrivateVoiceChatState::DISABLED);
}

void PrivateVoiceCall::onConnectionLost() {
    // Keeps an idle call from showing the notice. No STOP is posted for a running one, as the
    // command connection that would carry it is down.
    if (!m_started)
        return;
    releaseStreams();
    emit notice(CALL_CUT_OFF);
    setState(PrivateVoiceChatState::DISABLED);
}

} // namespace brivo
