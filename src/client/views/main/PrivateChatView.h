#pragma once

#include "chat/client/service/red5/BaseRed5Service.h"
#include "views/main/PrivateVoiceCall.h"
#include "views/support/CallDisplay.h"
#include "views/support/ChatInputGroup.h"
#include "views/support/ConversationModel.h"
#include "views/support/OutgoingMessages.h"

#include <QObject>
#include <QSharedPointer>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

namespace brivo {

class ChatClient;
class ServerEvent;

/// A one-to-one conversation with one partner: messages, typing, buddy and block changes,
/// invitations, moderation of the partner and global messages, beside its private voice call. The
/// home screen hosts one that follows the partner it sets; conversation windows keep theirs.
class PrivateChatView : public QObject {
    Q_OBJECT
    Q_PROPERTY(brivo::ChatClient* clientTo READ clientToObject NOTIFY clientToChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QString ip READ ip NOTIFY addressChanged)
    Q_PROPERTY(QString country READ country NOTIFY addressChanged)
    Q_PROPERTY(brivo::ConversationModel* textAreaChat READ textAreaChat CONSTANT)
    Q_PROPERTY(brivo::ChatInputGroup* chatInputGroup READ chatInputGroup CONSTANT)
    Q_PROPERTY(brivo::CallDisplay* callDisplay READ callDisplay CONSTANT)
    Q_PROPERTY(QString labelTyping READ labelTyping NOTIFY labelTypingChanged)
    Q_PROPERTY(QString currentState READ currentState NOTIFY currentStateChanged)
    Q_PROPERTY(bool buttonManageVisible READ buttonManageVisible NOTIFY activePermissionsChanged)
    Q_PROPERTY(bool buttonGlobalMessageVisible READ buttonGlobalMessageVisible NOTIFY clientToChanged)
    Q_PROPERTY(bool canKick READ canKick NOTIFY managePermissionsChanged)
    Q_PROPERTY(bool canBan READ canBan NOTIFY managePermissionsChanged)
    Q_PROPERTY(bool canBanAudio READ canBanAudio NOTIFY managePermissionsChanged)
    Q_PROPERTY(bool canBanText READ canBanText NOTIFY managePermissionsChanged)
    Q_PROPERTY(bool canSwitchRoom READ canSwitchRoom NOTIFY managePermissionsChanged)
    Q_PROPERTY(bool inviteToRoomAllowed READ inviteToRoomAllowed NOTIFY clientToChanged)
    Q_PROPERTY(bool inviteToWebcamAllowed READ inviteToWebcamAllowed NOTIFY clientToChanged)
    Q_PROPERTY(bool isBuddy READ isBuddy NOTIFY buddyStateChanged)
    Q_PROPERTY(bool isBlocked READ isBlocked NOTIFY blockedStateChanged)
    Q_PROPERTY(QString minutesTextInput READ minutesTextInput WRITE setMinutesTextInput NOTIFY
                   minutesTextInputChanged)
    /// What the last moderation action did, or why the server refused it.
    Q_PROPERTY(QString manageResult READ manageResult NOTIFY manageResultChanged)
    Q_PROPERTY(bool manageRefused READ manageRefused NOTIFY manageResultChanged)
    Q_PROPERTY(QString TAglobalMessage READ globalMessage WRITE setGlobalMessage NOTIFY globalMessageChanged)
    Q_PROPERTY(QVariantList availableRooms READ availableRooms NOTIFY availableRoomsChanged)
    Q_PROPERTY(
        int availableRoomsSelectedId READ selectedRoomId WRITE setSelectedRoomId NOTIFY selectedRoomIdChanged)
    Q_PROPERTY(int privateVoiceChatState READ privateVoiceChatState NOTIFY privateVoiceChatStateChanged)
    Q_PROPERTY(bool callStarted READ callStarted NOTIFY voiceEnabledChanged)
    Q_PROPERTY(bool callActive READ callActive NOTIFY talkButtonEnabledChanged)
    Q_PROPERTY(bool chatActive READ chatActive NOTIFY talkButtonEnabledChanged)
    Q_PROPERTY(bool ringing READ ringing NOTIFY ringingChanged)
    Q_MOC_INCLUDE("chat/client/models/ChatClient.h")
public:
    /// The view the home screen hosts: it follows privateChatRemoteClient.
    explicit PrivateChatView(QObject* parent = nullptr);
    /// A conversation window's view: its partner stays `partner`.
    PrivateChatView(const QSharedPointer<ChatClient>& partner, QObject* parent);
    ~PrivateChatView() override;

    /// The creation steps (subscriptions, what arrived earlier, the permissions); once.
    void create();
    bool created() const { return m_created; }
    bool isHosted() const { return m_hosted; }

    QSharedPointer<ChatClient> clientTo() const { return m_clientTo; }
    ChatClient* clientToObject() const { return m_clientTo.data(); }
    void setClientTo(const QSharedPointer<ChatClient>& client);
    QString title() const { return m_title; }
    void setTitle(const QString& title);
    QString ip() const { return m_ip; }
    QString country() const { return m_country; }
    ConversationModel* textAreaChat() { return &m_text; }
    ChatInputGroup* chatInputGroup() const { return m_input; }
    CallDisplay* callDisplay() const { return m_callDisplay; }
    QString labelTyping() const { return m_typing; }
    QString currentState() const { return m_state; }
    QVariantMap activePermissions() const { return m_activePermissions; }
    bool buttonManageVisible() const;
    bool buttonGlobalMessageVisible() const;
    bool canKick() const { return m_canKick; }
    bool canBan() const { return m_canBan; }
    bool canBanAudio() const { return m_canBanAudio; }
    bool canBanText() const { return m_canBanText; }
    bool canSwitchRoom() const { return m_canSwitchRoom; }
    bool isBuddy() const;
    /// The partner's settings allow the two invitations.
    bool inviteToRoomAllowed() const;
    bool inviteToWebcamAllowed() const;
    bool isBlocked() const;
    QString minutesTextInput() const { return m_minutes; }
    void setMinutesTextInput(const QString& text);
    QString manageResult() const { return m_manageResult; }
    bool manageRefused() const { return m_manageRefused; }
    QString globalMessage() const { return m_globalMessage; }
    void setGlobalMessage(const QString& text);
    /// The rooms the partner can be moved to: every known room, as maps of "id" and "name".
    QVariantList availableRooms() const;
    int selectedRoomId() const { return m_selectedRoomId; }
    void setSelectedRoomId(int id);

    /// The typed duration as sent: a fraction is cut off; not a positive integer is 1 minute.
    static qint32 durationMinutes(const QString& text);

    Q_INVOKABLE void receiveMessage(brivo::ChatClient* clientFrom, const QString& text);
    void receiveMessage(const QSharedPointer<ChatClient>& clientFrom, const QString& text);
    Q_INVOKABLE void addMessage(const QString& text);

    /// Attached to the screen again: permissions asked again, dropped subscriptions taken up.
    Q_INVOKABLE void shown();
    Q_INVOKABLE void close();
    /// The session ended: the call ends towards the partner, and the view forgets the partner,
    /// the conversation, the input and the permissions. Its subscriptions stay.
    void endSession();
    /// A tap on the status of an own message that was not sent: sends it again.
    Q_INVOKABLE void retryMessage(int row);
    Q_INVOKABLE void buttonManage();
    Q_INVOKABLE void buttonGlobalMessage();
    Q_INVOKABLE void back();
    Q_INVOKABLE void buttonClear() { m_text.clear(); }
    Q_INVOKABLE void addBuddyIcon();
    Q_INVOKABLE void removeBuddyIcon();
    Q_INVOKABLE void blockIcon();
    Q_INVOKABLE void unblockIcon();
    Q_INVOKABLE void buttonInviteUser();
    Q_INVOKABLE void buttonInviteToWebcam();
    Q_INVOKABLE void buttonKick();
    Q_INVOKABLE void buttonBan();
    Q_INVOKABLE void buttonMuteMic();
    Q_INVOKABLE void buttonMuteWebcam();
    Q_INVOKABLE void buttonGag();
    Q_INVOKABLE void buttonSwitchRoom();
    Q_INVOKABLE void buttonSendGlobalMessage();

    // The voice call.
    PrivateVoiceCall* voiceCall() const { return m_call; }
    int privateVoiceChatState() const { return m_call->state(); }
    bool callStarted() const { return m_call->started(); }
    bool callActive() const { return m_call->callShown(); }
    bool chatActive() const { return m_call->chatShown(); }
    bool ringing() const { return m_call->ringing(); }
    Q_INVOKABLE void buttonCall() { m_call->call(); }
    Q_INVOKABLE void buttonEndCall() { m_call->end(); }
    Q_INVOKABLE void buttonShowChat() { m_call->showChat(); }
    Q_INVOKABLE void buttonShowCall() { m_call->showCall(); }
    /// An arriving invitation: the local user is asked to answer.
    Q_INVOKABLE void showPrivateVoiceCall() { m_call->showInvitation(); }
    /// The near id of the outgoing private stream, empty while none is held.
    QString outgoingStreamId() const { return m_call->outgoingStreamId(); }
    bool holdsIncomingStream() const { return m_call->holdsIncomingStream(); }

signals:
    void clientToChanged();
    void titleChanged();
    void labelTypingChanged();
    void currentStateChanged();
    void activePermissionsChanged();
    void managePermissionsChanged();
    void buddyStateChanged();
    void blockedStateChanged();
    void minutesTextInputChanged();
    void globalMessageChanged();
    void manageResultChanged();
    void addressChanged();
    void availableRoomsChanged();
    void selectedRoomIdChanged();
    void scrollToEnd();
    void voiceEnabledChanged();
    void talkButtonEnabledChanged();
    void privateVoiceChatStateChanged();
    void ringingChanged();

private:
    void subscribeLasting();
    void subscribeDropped();
    void unsubscribeDropped();
    void askActivePermissions();
    void setState(const QString& state);
    void setTyping(const QString& text);
    bool fromPartner(const ServerEvent& e) const;
    void moderate(const char* which);
    /// Sends one moderation call through `send` and shows its answer: `done` on success.
    void moderateWith(
        const QString& done,
        const std::function<void(BaseRed5Service::ResultCallback, BaseRed5Service::FaultCallback)>& send);
    void setManageResult(const QString& text, bool refused);
    /// The partner's address and country: from his record, else as the server told it.
    void takeAddress(const QString& told = {});
    /// "for 5 minutes", as the ban buttons send the typed duration.
    QString durationText() const;
    void post(const QString& type, const QVariant& body, const QSharedPointer<ChatClient>& to);
    /// A message of the conversation, with the time it arrived.
    void addTimedMessage(const QString& text);
    /// Appends and keeps the conversation to the site's limit.
    void appendKept(const QStringList& paragraphs, const QString& time);
    /// A line of the conversation that says what the last action did.
    void confirm(const QString& text);

    void onMessagePrivate(ServerEvent& e);
    void onTypeStart(ServerEvent& e);
    void onTypeStop(ServerEvent& e);
    void onMessageSent(const QString& message, const QString& nickname);
    void sendOwn(const QString& message, qint32 to, OutgoingMessages::Confirmed confirmed,
                 OutgoingMessages::Refused refused);

    bool m_hosted;
    bool m_created = false;
    bool m_droppedSubscribed = false;
    QSharedPointer<ChatClient> m_clientTo;
    QString m_title;
    QString m_ip;
    QString m_country;
    ConversationModel m_text;
    ChatInputGroup* m_input;
    OutgoingMessages* m_outgoing;
    CallDisplay* m_callDisplay;
    QString m_typing;
    QString m_state = QStringLiteral("private");
    QVariantMap m_activePermissions;
    bool m_canKick = false;
    bool m_canBan = false;
    bool m_canBanAudio = false;
    bool m_canBanText = false;
    bool m_canSwitchRoom = false;
    QString m_minutes;
    QString m_globalMessage;
    QString m_manageResult;
    bool m_manageRefused = false;
    QMetaObject::Connection m_recordWatch;
    QString m_toldAddress;
    int m_selectedRoomId = 0;

    PrivateVoiceCall* m_call;
};

} // namespace brivo
