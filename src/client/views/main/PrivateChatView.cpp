#include "views/main/PrivateChatView.h"

#include "chat/client/ClientSettings.h"
#include "chat/client/Options.h"
#include "chat/client/Permissions.h"
#include "chat/client/ServerEventScope.h"
#include "chat/client/events/ServerEvent.h"
#include "chat/client/managers/BlockedManager.h"
#include "chat/client/managers/BuddiesManager.h"
#include "chat/client/managers/PrivateChatClientsManager.h"
#include "chat/client/managers/Red5CommandNetConnectionManager.h"
#include "chat/client/managers/RoomsManager.h"
#include "chat/client/managers/ServerEventsManager.h"
#include "chat/client/models/ChatClient.h"
#include "chat/client/models/ChatRoom.h"
#include "chat/client/service/red5/ChatClientRed5Service.h"
#include "chat/client/service/red5/ChatRoomRed5Service.h"
#include "chat/client/service/red5/DataRed5Service.h"
#include "util/MessageWithNickname.h"
#include "util/PrivateMessageSendCheck.h"
#include "util/VariantUtil.h"
#include "views/main/ChatView.h"
#include "views/main/PrivateChatWindowsManager.h"
#include "views/settings/SettingsScreen.h"

#include <QPointer>
#include <cmath>

namespace brivo {

namespace {

// A message with its nickname shown as an entry of the conversation is, from the reading it had.
QStringList paragraphsOf(const MessageWithNickname& message) {
    return message.markup()->contains(QLatin1String("<HTML")) ? message.toRichText()
                                                              : ChatView::entryToRichText(*message.markup());
}

} // namespace

PrivateChatView::PrivateChatView(QObject* parent)
    : QObject(parent)
    , m_hosted(true)
    , m_input(new ChatInputGroup(this))
    , m_outgoing(new OutgoingMessages(
          &m_text,
          [this](const QString& message, qint32 to, OutgoingMessages::Confirmed confirmed,
                 OutgoingMessages::Refused refused) {
              sendOwn(message, to, std::move(confirmed), std::move(refused));
          },
          this))
    , m_callDisplay(new CallDisplay(this))
    , m_call(new PrivateVoiceCall(m_callDisplay, this)) {
    m_input->setIsPrivate(true);
    m_outgoing->setShowSending(true);
    connect(m_outgoing, &OutgoingMessages::refused, this,
            [this](const QString& why) { m_input->setRefusal(tr("Not sent: %1").arg(why)); });
    // Typed while the connection was away: they go once the session is back in its room.
    connect(RoomsManager::getInstance(), &RoomsManager::firstRoom, m_outgoing,
            [this] { m_outgoing->releaseWaiting(true); });
    connect(m_input, &ChatInputGroup::messageSent, this, &PrivateChatView::onMessageSent);
    // The partner's id goes with the notice, so that the server knows whom to tell.
    connect(m_input, &ChatInputGroup::typeStart, this, [this] {
        if (m_clientTo)
            ChatClientRed5Service().typeStart(m_clientTo->id());
    });
    connect(m_input, &ChatInputGroup::typeStop, this, [this] {
        if (m_clientTo)
            ChatClientRed5Service().typeStop(m_clientTo->id());
    });
    connect(m_call, &PrivateVoiceCall::startedChanged, this, &PrivateChatView::voiceEnabledChanged);
    connect(m_call, &PrivateVoiceCall::shownChanged, this, &PrivateChatView::talkButtonEnabledChanged);
    connect(m_call, &PrivateVoiceCall::stateChanged, this, &PrivateChatView::privateVoiceChatStateChanged);
    connect(m_call, &PrivateVoiceCall::ringingChanged, this, &PrivateChatView::ringingChanged);
    connect(m_call, &PrivateVoiceCall::notice, this, &PrivateChatView::addMessage);
    connect(BuddiesManager::getInstance(), &BuddiesManager::buddiesManagerUsersChanged, this,
            &PrivateChatView::buddyStateChanged);
    connect(BlockedManager::getInstance(), &BlockedManager::blockedUsersCollectionChanged, this,
            &PrivateChatView::blockedStateChanged);
    QAbstractItemModel* rooms = RoomsManager::getInstance()->rooms();
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(rooms, signal, this, &PrivateChatView::availableRoomsChanged);
    connect(rooms, &QAbstractItemModel::modelReset, this, &PrivateChatView::availableRoomsChanged);
    connect(rooms, &QAbstractItemModel::dataChanged, this, &PrivateChatView::availableRoomsChanged);
}

PrivateChatView::PrivateChatView(const QSharedPointer<ChatClient>& partner, QObject* parent)
    : PrivateChatView(parent) {
    m_hosted = false;
    m_call->setHosted(false);
    setClientTo(partner);
}

PrivateChatView::~PrivateChatView() {
    m_call->drop();
}

void PrivateChatView::create() {
    if (m_created)
        return;
    auto* manager = PrivateChatClientsManager::getInstance();
    if (m_hosted) {
        setClientTo(manager->privateChatRemoteClient());
        connect(manager, &PrivateChatClientsManager::propertyChange, this, [this, manager](const QString& p) {
            if (p == QLatin1String("privateChatRemoteClient"))
                setClientTo(manager->privateChatRemoteClient());
        });
    }
    subscribeLasting();
    subscribeDropped();
    if (m_hosted) {
        if (const auto first = manager->getFirstMessage()) {
            receiveMessage(first->clientFrom, first->message);
            manager->firstMessage();
        }
    }
    askActivePermissions();
    if (m_hosted) {
        if (auto call = manager->privateCall()) {
            manager->setPrivateCall(std::nullopt);
            m_call->onInvite(*call);
        }
    }
    m_created = true;
}

void PrivateChatView::subscribeLasting() {
    auto* events = ServerEventsManager::getInstance();
    events->subscribe(ServerEvent::MESSAGE_PRIVATE, this, &PrivateChatView::onMessagePrivate);
    m_call->subscribe();
    connect(Red5CommandNetConnectionManager::getInstance(), &Red5CommandNetConnectionManager::disconnected,
            m_outgoing, &OutgoingMessages::connectionLost, Qt::UniqueConnection);
}

void PrivateChatView::subscribeDropped() {
    if (m_droppedSubscribed)
        return;
    m_droppedSubscribed = true;
    auto* events = ServerEventsManager::getInstance();
    events->subscribe(ServerEvent::NOTIFICATION_USER_TYPE_START, this, &PrivateChatView::onTypeStart);
    events->subscribe(ServerEvent::NOTIFICATION_USER_TYPE_STOP, this, &PrivateChatView::onTypeStop);
    m_call->subscribePlayAndStop();
}

void PrivateChatView::unsubscribeDropped() {
    if (!m_droppedSubscribed)
        return;
    m_droppedSubscribed = false;
    auto* events = ServerEventsManager::getInstance();
    for (const QString& type :
         {ServerEvent::NOTIFICATION_USER_TYPE_START, ServerEvent::NOTIFICATION_USER_TYPE_STOP})
        events->unsubscribe(type, this);
    m_call->unsubscribePlayAndStop();
}

// Partner and display ---------------------------------------------------------------------------

void PrivateChatView::setClientTo(const QSharedPointer<ChatClient>& client) {
    if (client == m_clientTo)
        return;
    m_clientTo = client;
    m_call->setPartner(client);
    disconnect(m_recordWatch);
    m_toldAddress.clear();
    takeAddress();
    // The address may come later, with a newer record of the partner.
    if (client)
        m_recordWatch = connect(client.data(), &ChatClient::recordChanged, this, [this] { takeAddress(); });
    m_callDisplay->setClientTo(client);
    setTyping({});
    // The manage panel starts afresh for each user: no duration, room or result of the last one.
    setMinutesTextInput({});
    setSelectedRoomId(0);
    setManageResult({}, false);
    emit clientToChanged();
    emit buddyStateChanged();
    emit blockedStateChanged();
    if (m_created)
        askActivePermissions();
}

void PrivateChatView::takeAddress(const QString& told) {
    if (!told.isEmpty())
        m_toldAddress = told;
    const QString recorded = m_clientTo ? m_clientTo->ip() : QString();
    const QString ip = recorded.isEmpty() ? m_toldAddress : recorded;
    const QString country = m_clientTo ? m_clientTo->country() : QString();
    if (ip == m_ip && country == m_country)
        return;
    m_ip = ip;
    m_country = country;
    emit addressChanged();
}

void PrivateChatView::setTitle(const QString& title) {
    if (title == m_title)
        return;
    m_title = title;
    emit titleChanged();
}

void PrivateChatView::addTimedMessage(const QString& text) {
    appendKept(ChatView::entryToRichText(text), ChatView::timeNow());
}

void PrivateChatView::addMessage(const QString& text) {
    appendKept(ChatView::entryToRichText(text), {});
}

void PrivateChatView::appendKept(const QStringList& paragraphs, const QString& time) {
    m_text.appendParagraphs(paragraphs, ConversationModel::Kind::Message, time);
    // The site's limit keeps the last paragraphs of the conversation, as the room's does.
    const auto* options = Options::getInstance();
    const int limit = options->optionInt(QStringLiteral("privateChatMessagesLimit"));
    if (options->optionFlag(QStringLiteral("isPrivateChatMessagesLimitEnabled")) && limit > 0)
        m_text.trimTo(limit);
    emit scrollToEnd();
}

void PrivateChatView::receiveMessage(ChatClient* clientFrom, const QString& text) {
    receiveMessage(clientFrom ? ChatClient::getById(clientFrom->id()) : QSharedPointer<ChatClient>(), text);
}

void PrivateChatView::receiveMessage(const QSharedPointer<ChatClient>& clientFrom, const QString& text) {
    if (!m_clientTo || !clientFrom)
        return;
    const QString name = clientFrom->nicknameCensored();
    const MessageWithNickname message(name, text);
    if (message.markup())
        appendKept(paragraphsOf(message), ChatView::timeNow());
    else if (!text.contains(QLatin1String("<HTML")))
        addTimedMessage(name + QStringLiteral(": ") + text);
}

bool PrivateChatView::fromPartner(const ServerEvent& e) const {
    return e.isSenderChatClientExists() && m_clientTo && e.senderId() == m_clientTo->id();
}

void PrivateChatView::onMessagePrivate(ServerEvent& e) {
    // His message is what he was typing: the notice goes with it, not seconds later.
    if (fromPartner(e))
        setTyping({});
    receiveMessage(e.senderChatClient(), VariantUtil::toString(e.body()));
}

void PrivateChatView::onMessageSent(const QString& message, const QString& nickname) {
    if (!m_clientTo || message.trimmed().isEmpty())
        return;
    const MessageWithNickname read(nickname, message);
    if (!read.markup())
        return;
    const int tag = m_outgoing->add(message, m_clientTo->id());
    m_text.appendParagraphs(paragraphsOf(read), ConversationModel::Kind::Message, ChatView::timeNow(), tag);
    emit scrollToEnd();
    m_outgoing->submit(tag);
}

void PrivateChatView::sendOwn(const QString& message, qint32 to, OutgoingMessages::Confirmed confirmed,
                              OutgoingMessages::Refused refused) {
    // The partner may have left the registry with the room; the view still knows him.
    QSharedPointer<ChatClient> partner = ChatClient::getById(to);
    if (!partner && m_clientTo && m_clientTo->id() == to)
        partner = m_clientTo;
    if (!partner) {
        refused(tr("The user is offline."));
        return;
    }
    const QString name = partner->nicknameCensored();
    QPointer<PrivateChatView> self(this);
    PrivateMessageSendCheck::allowSendPrivateMessage(
        [self, message, to, name, confirmed, refused](bool allowed) {
            if (!self)
                return;
            if (!allowed) {
                refused(tr("%1 does not take private messages from you.").arg(name));
                return;
            }
            ChatRoomRed5Service(
                self, [confirmed](const QVariant&) { confirmed(); },
                [name, refused](const QVariant& fault) {
                    const QString why = fault.toString();
                    refused(why == QLatin1String("The user is offline.") ? tr("%1 is offline.").arg(name)
                                                                         : why);
                })
                .sendPrivateMessage(message, to);
        },
        partner);
}

void PrivateChatView::retryMessage(int row) {
    m_outgoing->retry(row);
}

void PrivateChatView::setTyping(const QString& text) {
    if (text == m_typing)
        return;
    m_typing = text;
    emit labelTypingChanged();
}

void PrivateChatView::onTypeStart(ServerEvent& e) {
    if (m_clientTo && e.senderId() == m_clientTo->id())
        setTyping(m_clientTo->nicknameCensored() + QStringLiteral(" is typing..."));
}

void PrivateChatView::onTypeStop(ServerEvent& e) {
    if (m_clientTo && e.senderId() == m_clientTo->id())
        setTyping({});
}

// Showing, closing, states ----------------------------------------------------------------------

void PrivateChatView::shown() {
    askActivePermissions();
    subscribeDropped();
}

void PrivateChatView::close() {
    unsubscribeDropped();
    m_call->endOnClose();
    auto* windows = PrivateChatWindowsManager::getInstance();
    windows->closeConversation(m_clientTo);
    setTitle({});
    m_text.clear();
    emit windows->close(this);
}

void PrivateChatView::endSession() {
    m_call->endOnClose();
    if (!m_hosted)
        PrivateChatWindowsManager::getInstance()->closeConversation(m_clientTo);
    setClientTo({});
    setTitle({});
    m_outgoing->clear();
    m_text.clear();
    m_input->input()->setText({});
    m_input->setRefusal({});
    m_activePermissions.clear();
    emit activePermissionsChanged();
    setMinutesTextInput({});
    setGlobalMessage({});
    setSelectedRoomId(0);
    setState(QStringLiteral("private"));
}

void PrivateChatView::setState(const QString& state) {
    if (state == m_state)
        return;
    m_state = state;
    emit currentStateChanged();
}

void PrivateChatView::buttonManage() {
    m_canKick = VariantUtil::toBool(m_activePermissions.value(QStringLiteral("canKick")));
    m_canBan = VariantUtil::toBool(m_activePermissions.value(QStringLiteral("canBan")));
    m_canBanAudio = VariantUtil::toBool(m_activePermissions.value(QStringLiteral("canBanAudio")));
    m_canBanText = VariantUtil::toBool(m_activePermissions.value(QStringLiteral("canBanText")));
    m_canSwitchRoom = VariantUtil::toBool(m_activePermissions.value(QStringLiteral("canSwitchRoom")));
    emit managePermissionsChanged();
    setState(QStringLiteral("manage"));
}

void PrivateChatView::buttonGlobalMessage() {
    setState(QStringLiteral("globalPrivate"));
}

void PrivateChatView::back() {
    setState(QStringLiteral("private"));
}

void PrivateChatView::askActivePermissions() {
    if (!m_clientTo)
        return;
    const QSharedPointer<ChatClient> asked = m_clientTo;
    ChatClientRed5Service(this, [this, asked](const QVariant& result) {
        if (asked != m_clientTo)
            return; // an answer about an earlier partner
        m_activePermissions = VariantUtil::toMap(result);
        // The server tells a moderator the address of whom he may rule.
        const QString address = VariantUtil::toString(m_activePermissions.value(QStringLiteral("address")));
        if (!address.isEmpty())
            takeAddress(address);
        emit activePermissionsChanged();
    }).getActivePermissions(asked->id());
}

bool PrivateChatView::buttonManageVisible() const {
    for (const char* key : {"canKick", "canBan", "canBanAudio", "canBanText", "canSwitchRoom"})
        if (VariantUtil::toBool(m_activePermissions.value(QLatin1String(key))))
            return true;
    return false;
}

bool PrivateChatView::buttonGlobalMessageVisible() const {
    return ChatClient::localGroupAllows(Permissions::GLOBAL_MESSAGES);
}

// Buddies, blocking, invitations ----------------------------------------------------------------

bool PrivateChatView::isBuddy() const {
    return BuddiesManager::getInstance()->isBuddy(m_clientTo);
}

bool PrivateChatView::isBlocked() const {
    return BlockedManager::getInstance()->isBlocked(m_clientTo);
}

void PrivateChatView::addBuddyIcon() {
    if (const auto partner = m_clientTo)
        ChatClientRed5Service(this, [this, partner](const QVariant&) {
            BuddiesManager::getInstance()->addBuddy(partner);
            confirm(tr("%1 is now one of your buddies.").arg(partner->nicknameCensored()));
        }).addBuddy(partner->id());
}

void PrivateChatView::removeBuddyIcon() {
    if (const auto partner = m_clientTo)
        ChatClientRed5Service(this, [this, partner](const QVariant&) {
            BuddiesManager::getInstance()->removeBuddy(partner->id());
            confirm(tr("%1 is no longer one of your buddies.").arg(partner->nicknameCensored()));
        }).removeBuddy(partner->id());
}

void PrivateChatView::blockIcon() {
    if (const auto partner = m_clientTo)
        ChatClientRed5Service(this, [this, partner](const QVariant&) {
            BlockedManager::getInstance()->addBlocked(partner);
            confirm(tr("%1 is blocked: you see nothing more of his.").arg(partner->nicknameCensored()));
        }).addBlocked(partner->id());
}

void PrivateChatView::unblockIcon() {
    if (const auto partner = m_clientTo)
        ChatClientRed5Service(this, [this, partner](const QVariant&) {
            BlockedManager::getInstance()->removeBlocked(partner->id());
            confirm(tr("%1 is no longer blocked.").arg(partner->nicknameCensored()));
        }).removeBlocked(partner->id());
}

void PrivateChatView::confirm(const QString& text) {
    m_text.appendParagraphs({QStringLiteral("<i>%1</i>").arg(text.toHtmlEscaped())},
                            ConversationModel::Kind::Notice);
    emit scrollToEnd();
}

void PrivateChatView::post(const QString& type, const QVariant& body, const QSharedPointer<ChatClient>& to) {
    if (to)
        DataRed5Service().postEvent(ServerEventScope::PERSONAL, type, body, Options::getInstance()->userId(),
                                    to->id());
}

bool PrivateChatView::inviteToRoomAllowed() const {
    const ClientSettings* settings = m_clientTo ? m_clientTo->settings() : nullptr;
    if (!settings || !settings->allowOthersInviteToRoom())
        return false;
    // Nobody is invited into the room he is in already.
    const auto room = RoomsManager::getInstance()->currentRoom();
    return room && !room->hasChatClientWithId(m_clientTo->id());
}

bool PrivateChatView::inviteToWebcamAllowed() const {
    const ClientSettings* settings = m_clientTo ? m_clientTo->settings() : nullptr;
    return settings && settings->allowOthersInviteToWebcam();
}

void PrivateChatView::buttonInviteUser() {
    if (const auto room = RoomsManager::getInstance()->currentRoom(); room && inviteToRoomAllowed())
        post(ServerEvent::NOTIFICATION_INVITE_ROOM, QString::number(room->id()), m_clientTo);
}

void PrivateChatView::buttonInviteToWebcam() {
    if (inviteToWebcamAllowed())
        post(ServerEvent::NOTIFICATION_INVITE_WEBCAM, QString(), m_clientTo);
}

// Moderation ------------------------------------------------------------------------------------

qint32 PrivateChatView::durationMinutes(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 1)
        return 1;
    return value >= 1e9 ? 1000000000 : static_cast<qint32>(std::trunc(value));
}

void PrivateChatView::setMinutesTextInput(const QString& text) {
    if (text == m_minutes)
        return;
    m_minutes = text;
    emit minutesTextInputChanged();
}

void PrivateChatView::setGlobalMessage(const QString& text) {
    if (text == m_globalMessage)
        return;
    m_globalMessage = text;
    emit globalMessageChanged();
}

void PrivateChatView::setManageResult(const QString& text, bool refused) {
    if (text == m_manageResult && refused == m_manageRefused)
        return;
    m_manageResult = text;
    m_manageRefused = refused;
    emit manageResultChanged();
}

QString PrivateChatView::durationText() const {
    const qint32 minutes = durationMinutes(m_minutes);
    return minutes == 1 ? tr("for 1 minute") : tr("for %1 minutes").arg(minutes);
}

void PrivateChatView::moderateWith(
    const QString& done,
    const std::function<void(BaseRed5Service::ResultCallback, BaseRed5Service::FaultCallback)>& send) {
    if (!m_clientTo)
        return;
    const QSharedPointer<ChatClient> target = m_clientTo;
    setManageResult(tr("Sent, waiting for the server..."), false);
    send(
        [this, target, done](const QVariant& result) {
            if (target != m_clientTo)
                return; // the panel shows another user now
            if (VariantUtil::toBool(result))
                setManageResult(done, false);
            else
                setManageResult(tr("The server did not do it."), true);
        },
        [this, target](const QVariant& fault) {
            if (target == m_clientTo)
                setManageResult(SettingsScreen::refusalText(fault), true);
        });
}

void PrivateChatView::buttonKick() {
    if (!m_clientTo)
        return;
    const qint32 id = m_clientTo->id();
    moderateWith(
        tr("%1 is kicked out of the chat.").arg(m_clientTo->nicknameCensored()),
        [this, id](auto result, auto fault) { ChatRoomRed5Service(this, result, fault).kickClient(id); });
}

void PrivateChatView::buttonBan() {
    if (!m_clientTo)
        return;
    const qint32 id = m_clientTo->id(), minutes = durationMinutes(m_minutes);
    moderateWith(tr("%1 is banned %2.").arg(m_clientTo->nicknameCensored(), durationText()),
                 [this, id, minutes](auto result, auto fault) {
                     ChatRoomRed5Service(this, result, fault).banClient(id, minutes);
                 });
}

void PrivateChatView::buttonMuteMic() {
    if (!m_clientTo)
        return;
    const qint32 id = m_clientTo->id(), minutes = durationMinutes(m_minutes);
    moderateWith(tr("%1's microphone is closed %2.").arg(m_clientTo->nicknameCensored(), durationText()),
                 [this, id, minutes](auto result, auto fault) {
                     ChatRoomRed5Service(this, result, fault).banAudio(id, minutes);
                 });
}

void PrivateChatView::buttonMuteWebcam() {
    if (!m_clientTo)
        return;
    const qint32 id = m_clientTo->id(), minutes = durationMinutes(m_minutes);
    moderateWith(tr("%1's webcam is closed %2.").arg(m_clientTo->nicknameCensored(), durationText()),
                 [this, id, minutes](auto result, auto fault) {
                     ChatRoomRed5Service(this, result, fault).banVideo(id, minutes);
                 });
}

void PrivateChatView::buttonGag() {
    if (!m_clientTo)
        return;
    const qint32 id = m_clientTo->id(), minutes = durationMinutes(m_minutes);
    moderateWith(tr("%1 is gagged %2.").arg(m_clientTo->nicknameCensored(), durationText()),
                 [this, id, minutes](auto result, auto fault) {
                     ChatRoomRed5Service(this, result, fault).banText(id, minutes);
                 });
}

QVariantList PrivateChatView::availableRooms() const {
    QVariantList rooms;
    for (const auto& room : RoomsManager::getInstance()->roomList())
        rooms.append(QVariantMap{{QStringLiteral("id"), room->id()}, {QStringLiteral("name"), room->name()}});
    return rooms;
}

void PrivateChatView::setSelectedRoomId(int id) {
    if (id == m_selectedRoomId)
        return;
    m_selectedRoomId = id;
    emit selectedRoomIdChanged();
}

void PrivateChatView::buttonSwitchRoom() {
    // With no room chosen (or one that has gone) there is nowhere to move the partner.
    const auto room = m_selectedRoomId ? ChatRoom::getById(m_selectedRoomId) : nullptr;
    if (!m_clientTo || !room)
        return;
    const qint32 id = m_clientTo->id(), roomId = room->id();
    moderateWith(tr("%1 is moved to %2.").arg(m_clientTo->nicknameCensored(), room->name()),
                 [this, id, roomId](auto result, auto fault) {
                     DataRed5Service(this, result, fault).changeClientRoom(id, roomId);
                 });
}

void PrivateChatView::buttonSendGlobalMessage() {
    const auto local = ChatClient::getLocalChatClient();
    if (!local || m_globalMessage.trimmed().isEmpty())
        return;
    DataRed5Service().sendGlobalPrivateMessage(local->nicknameCensored(), m_globalMessage);
}

} // namespace brivo
