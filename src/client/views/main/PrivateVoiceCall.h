#pragma once

#include <QObject>
#include <QSharedPointer>
#include <QString>

namespace brivo {

class CallDisplay;
class ChatClient;
class ServerEvent;

/// The voice call of a private conversation: its state (a PrivateVoiceChatState), the signals
/// exchanged with the partner, the two private streams it holds and the ringing of an arriving
/// call. It keeps its call panel up to date; the conversation shows the lines it announces.
class PrivateVoiceCall : public QObject {
    Q_OBJECT
public:
    /// `panel` stays the caller's; the call answers its accept and dismiss.
    PrivateVoiceCall(CallDisplay* panel, QObject* parent = nullptr);
    ~PrivateVoiceCall() override;

    /// The conversation's partner, whom the call is with.
    void setPartner(const QSharedPointer<ChatClient>& partner) { m_partner = partner; }
    /// A hosted call (the home screen's) is answered whoever calls while none is started; a
    /// window's call answers its partner only.
    void setHosted(bool hosted) { m_hosted = hosted; }

    /// The server events that last with the conversation; the play and stop signals are
    /// subscribed apart, as the conversation drops them while it is not shown.
    void subscribe();
    void subscribePlayAndStop();
    void unsubscribePlayAndStop();

    int state() const { return m_state; }
    /// A call is under way (any state but DISABLED).
    bool started() const { return m_started; }
    /// The call panel is in front, not the conversation.
    bool callShown() const { return m_callShown; }
    bool chatShown() const { return m_chatShown; }
    bool ringing() const { return m_ringHandle != 0; }
    /// The near id of the outgoing private stream, empty while none is held.
    QString outgoingStreamId() const { return m_sendStreamId; }
    bool holdsIncomingStream() const { return m_holdsIncoming; }

    /// Calls the partner.
    void call();
    /// Ends the call towards the partner.
    void end();
    /// The conversation, or the call panel, in front.
    void showChat();
    void showCall();
    /// An arriving invitation: the local user is asked to answer, and it rings.
    void showInvitation();
    /// The invitation "invite.privatevoice" (also one the home screen held for the view).
    void onInvite(ServerEvent& e);
    /// The conversation closes or its session ends: a started call ends towards the partner.
    void endOnClose();
    /// Stops ringing and lets go of the streams, telling nobody.
    void drop();

signals:
    void startedChanged();
    void shownChanged();
    void stateChanged();
    void ringingChanged();
    /// A line for the conversation ("bob accepted voice chat.").
    void notice(const QString& text);

private:
    void setState(int state, bool updatePanel = true);
    void setShown(bool started, bool call, bool chat);
    bool fromPartner(const ServerEvent& e) const;
    void post(const QString& type, const QVariant& body, const QSharedPointer<ChatClient>& to);
    void releaseStreams();
    void publishOutgoing(const QSharedPointer<ChatClient>& to, bool withMicrophone);
    void startRinging();
    void stopRinging();
    void accept();
    void dismiss();

    void onInviteForce(ServerEvent& e);
    void onAccept(ServerEvent& e);
    void onReject(ServerEvent& e);
    void onPlay(ServerEvent& e);
    void onStop(ServerEvent& e);
    void onPartnerGone(ServerEvent& e);
    void onConnectionLost();

    CallDisplay* m_panel;
    QSharedPointer<ChatClient> m_partner;
    bool m_hosted = true;
    int m_state = 0;
    bool m_started = false;
    bool m_callShown = false;
    bool m_chatShown = true;
    QString m_sendStreamId;
    QSharedPointer<ChatClient> m_sendStreamTo;
    bool m_holdsSend = false;
    bool m_holdsIncoming = false;
    QSharedPointer<ChatClient> m_incomingFrom;
    int m_ringHandle = 0;
};

} // namespace brivo
