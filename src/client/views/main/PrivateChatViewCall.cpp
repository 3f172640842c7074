// The private voice call of PrivateChatView: its states, signals, streams and ringing.

#include "ClientLog.h"
#include "chat/client/PrivateVoiceChatState.h"
#include "chat/client/SoundType.h"
#include "chat/client/events/ServerEvent.h"
#include "chat/client/managers/BlockedManager.h"
#include "chat/client/managers/SoundsManager.h"
#include "chat/client/models/ChatClient.h"
#include "mediastream/managers/PrivateCallStreams.h"
#include "util/VariantUtil.h"
#include "views/main/PrivateChatView.h"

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
    default:
        return QStringLiteral("disabled");
    }
}
} // namespace

void PrivateChatView::setPrivateVoiceChatState(int state, bool updatePanel) {
    if (state != PrivateVoiceChatState::WAITING_LOCAL_RESPONSE)
        stopRinging();
    if (state != m_callState)
        qCInfo(lcPrivateChatView) << "voice call with" << (m_clientTo ? m_clientTo->id() : 0) << "now"
                                  << panelState(state);
    m_callState = state;
    if (updatePanel)
        m_callDisplay->setCurrentState(panelState(state));
    const bool started = state != PrivateVoiceChatState::DISABLED;
    setCallFlags(started, started, !started);
    emit voiceEnabledChanged();
    emit talkButtonEnabledChanged();
    emit privateVoiceChatStateChanged();
}

void PrivateChatView::setCallFlags(bool started, bool active, bool chat) {
    m_callStarted = started;
    m_callActive = active;
    m_chatActive = chat;
}

void PrivateChatView::buttonShowChat() {
    setCallFlags(m_callStarted, false, true);
    emit talkButtonEnabledChanged();
}

void PrivateChatView::buttonShowCall() {
    setCallFlags(m_callStarted, true, false);
    emit talkButtonEnabledChanged();
}

bool PrivateChatView::fromPartner(const ServerEvent& e) const {
    return e.isSenderChatClientExists() && m_clientTo && e.senderId() == m_clientTo->id();
}

void PrivateChatView::releaseStreams() {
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

void PrivateChatView::publishOutgoing(const QSharedPointer<ChatClient>& to, bool withMicrophone) {
    auto* streams = PrivateCallStreams::instance();
    if (!streams || !to)
        return;
    if (m_holdsSend) // one outgoing stream per call; the newer one replaces it
        streams->deletePrivateSendStream(m_sendStreamTo);
    m_sendStreamId = streams->createPrivateSendStream(to, withMicrophone);
    m_holdsSend = !m_sendStreamId.isEmpty();
    m_sendStreamTo = m_holdsSend ? to : QSharedPointer<ChatClient>();
}

void PrivateChatView::startRinging() {
    if (!m_ringHandle) {
        m_ringHandle = SoundsManager::getInstance()->playLooped(PRIVATE_CALLING);
        if (m_ringHandle)
            emit ringingChanged();
    }
}

void PrivateChatView::stopRinging() {
    if (m_ringHandle) {
        SoundsManager::getInstance()->stopLooped(std::exchange(m_ringHandle, 0));
        emit ringingChanged();
    }
}

// Local controls --------------------------------------------------------------------------------

void PrivateChatView::buttonCall() {
    if (!m_clientTo || m_callStarted)
        return;
    addMessage(QStringLiteral("Waiting for ") + m_clientTo->nicknameCensored() + QStringLiteral(" voice..."));
    post(ServerEvent::INVITE_PRIVATEVOICE, QString(), m_clientTo);
    setPrivateVoiceChatState(PrivateVoiceChatState::WAITING_REMOTE_RESPONSE);
}

void PrivateChatView::buttonEndCall() {
    if (m_clientTo) {
        releaseStreams();
        post(ServerEvent::PRIVATEVOICE_STOP, QString(), m_clientTo);
    }
    setPrivateVoiceChatState(PrivateVoiceChatState::DISABLED);
}

void PrivateChatView::acceptCall() {
    if (!m_clientTo || m_callState != PrivateVoiceChatState::WAITING_LOCAL_RESPONSE)
        return;
    post(ServerEvent::PRIVATEVOICE_ACCEPT, QString(), m_clientTo);
    publishOutgoing(m_clientTo, true);
    addMessage(QStringLiteral("Ready to talk"));
    post(ServerEvent::PRIVATEVOICE_PLAY, m_sendStreamId, m_clientTo);
    setPrivateVoiceChatState(PrivateVoiceChatState::IN_PROGRESS);
}

void PrivateChatView::dismissCall() {
    if (m_callState != PrivateVoiceChatState::WAITING_LOCAL_RESPONSE)
        return;
    post(ServerEvent::PRIVATEVOICE_REJECT, QString(), m_clientTo);
    setPrivateVoiceChatState(PrivateVoiceChatState::DISABLED);
}

void PrivateChatView::showPrivateVoiceCall() {
    setPrivateVoiceChatState(PrivateVoiceChatState::WAITING_LOCAL_RESPONSE);
    startRinging();
}

void PrivateChatView::endCallOnClose() {
    // Any started call is ended towards the partner, so that a ringing or waiting side stops too.
    if (m_callStarted && m_clientTo)
        post(ServerEvent::PRIVATEVOICE_STOP, QString(), m_clientTo);
    releaseStreams();
    setPrivateVoiceChatState(PrivateVoiceChatState::DISABLED);
}

// Signals from the partner ----------------------------------------------------------------------

void PrivateChatView::onInvite(ServerEvent& e) {
    const auto sender = e.senderChatClient();
    if (!sender || BlockedManager::getInstance()->isBlocked(sender))
        return;
    // A window talks to its own partner only; a started call is not taken over by another caller.
    if ((!m_hosted || m_callStarted) && !fromPartner(e))
        return;
    showPrivateVoiceCall();
}

void PrivateChatView::onInviteForce(ServerEvent& e) {
    const auto sender = e.senderChatClient();
    if (!sender || BlockedManager::getInstance()->isBlocked(sender))
        return;
    if (!m_hosted && !fromPartner(e))
        return;
    publishOutgoing(sender, false);
    post(ServerEvent::PRIVATEVOICE_ACCEPT, QString(), sender);
}

void PrivateChatView::onAccept(ServerEvent& e) {
    if (!fromPartner(e) || m_callState != PrivateVoiceChatState::WAITING_REMOTE_RESPONSE)
        return;
    addMessage(m_clientTo->nicknameCensored() + QStringLiteral(" accepted voice chat."));
    publishOutgoing(m_clientTo, true);
    post(ServerEvent::PRIVATEVOICE_PLAY, m_sendStreamId, m_clientTo);
    // The panel keeps waiting until the partner's stream plays.
    setPrivateVoiceChatState(PrivateVoiceChatState::IN_PROGRESS, false);
}

void PrivateChatView::onReject(ServerEvent& e) {
    if (!fromPartner(e) || !m_callStarted)
        return;
    addMessage(m_clientTo->nicknameCensored() + QStringLiteral(" rejected voice chat."));
    releaseStreams();
    setPrivateVoiceChatState(PrivateVoiceChatState::DISABLED);
}

void PrivateChatView::onPlay(ServerEvent& e) {
    if (!fromPartner(e) || !m_callStarted)
        return;
    m_clientTo->setFarId(VariantUtil::toString(e.body()));
    auto* streams = PrivateCallStreams::instance();
    if (!m_holdsIncoming) {
        if (!streams || !streams->playPrivateStream(m_clientTo))
            return;
        m_holdsIncoming = true;
        m_incomingFrom = m_clientTo;
    }
    setPrivateVoiceChatState(PrivateVoiceChatState::IN_PROGRESS);
}

void PrivateChatView::onStop(ServerEvent& e) {
    if (!fromPartner(e) || !m_callStarted)
        return;
    releaseStreams();
    addMessage(m_clientTo->nicknameCensored() + QStringLiteral(" has disabled voice chat."));
    setPrivateVoiceChatState(PrivateVoiceChatState::DISABLED);
}

void PrivateChatView::onPartnerGone(ServerEvent& e) {
    if (!m_callStarted || !m_clientTo)
        return;
    // Logged out, kicked, banned or deleted: the body names him (a ban as "clientId");
    // timed out: the sender is he.
    qint32 gone = e.senderId();
    if (e.type() != ServerEvent::NOTIFICATION_USER_TIMED_OUT) {
        const QVariantMap body = e.body().toMap();
        gone = body.contains(QStringLiteral("clientId"))
                   ? VariantUtil::toInt(body.value(QStringLiteral("clientId")))
                   : e.bodyAsId();
    }
    if (gone != m_clientTo->id())
        return;
    releaseStreams();
    // A time-out is his connection lost, not his choice: the call can be made again.
    addMessage(e.type() == ServerEvent::NOTIFICATION_USER_TIMED_OUT
                   ? CALL_CUT_OFF
                   : m_clientTo->nicknameCensored() + QStringLiteral(" has disabled voice chat."));
    setPrivateVoiceChatState(PrivateVoiceChatState::DISABLED);
}

void PrivateChatView::onConnectionLost() {
    if (!m_callStarted)
        return;
    releaseStreams();
    addMessage(CALL_CUT_OFF);
    setPrivateVoiceChatState(PrivateVoiceChatState::DISABLED);
}

} // namespace brivo
