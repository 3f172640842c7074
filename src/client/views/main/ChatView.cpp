/*
 * Runs the room conversation: server events, the user's own input and room switches all end as
 * paragraphs in m_text, which the view displays. Chat messages and plain entries also go as raw
 * text into m_messageHolder, which is searched after a re-login to see what is already shown;
 * notices go into m_text alone. The constructor wires everything up, so handlers run from signals
 * and subscriptions afterwards. An own message is shown first and then handed to m_outgoing, while
 * a room switch passes through onRoomSwitched to showRoomEntry, where m_roomShown decides between
 * starting afresh and adding what is absent.
 */
#include "views/main/ChatView.h"

#include "chat/client/ClientSettings.h"
#include "chat/client/Globals.h"
#include "chat/client/Options.h"
#include "chat/client/Permissions.h"
#include "chat/client/ServerEventScope.h"
#include "chat/client/SoundType.h"
#include "chat/client/events/ServerEvent.h"
#include "chat/client/managers/BlockedManager.h"
#include "chat/client/managers/GroupsManager.h"
#include "chat/client/managers/InfoMessagesManager.h"
#include "chat/client/managers/Red5CommandNetConnectionManager.h"
#include "chat/client/managers/RoomsManager.h"
#include "chat/client/managers/ServerEventsManager.h"
#include "chat/client/managers/SiteChangesManager.h"
#include "chat/client/managers/SmiliesManager.h"
#include "chat/client/managers/SoundsManager.h"
#include "chat/client/managers/WebcamWatchers.h"
#include "chat/client/models/ChatClient.h"
#include "chat/client/models/ChatRoom.h"
#include "chat/client/models/StreamControl.h"
#include "chat/client/service/red5/ChatRoomRed5Service.h"
#include "chat/client/service/red5/DataRed5Service.h"
#include "util/MessageMarkup.h"
#include "util/MessageWithNickname.h"
#include "util/TimeSource.h"
#include "util/VariantUtil.h"
#include "views/support/GlobalMessageHolder.h"
#include "views/support/RemoteVideoManager.h"

#include <QLocale>
#include <QTimer>
#include <QUrl>

namespace brivo {

namespace {

void playSound(const QString& name) {
    SoundsManager::getInstance()->playSound(name);
}

// Defers work by a number of UI update cycles (event loop turns).
void afterCycles(QObject* context, int cycles, std::function<void()> work) {
    // Counts down by re-posting itself: with cycles = 2 the work runs in the second later turn of
    // the event loop, with 0 it runs at once, before the call returns. Because context owns the
    // timer call, work that is still pending is dropped when context is destroyed, so a lambda
    // capturing the view cannot outlive it.
    if (cycles <= 0) {
        work();
        return;
    }
    QTimer::singleShot(0, context, [context, cycles, work = std::move(work)]() mutable {
        afterCycles(context, cycles - 1, std::move(work));
    });
}

} // namespace

ChatView::ChatView(QObject* parent)
    : QObject(parent)
    , m_input(new ChatInputGroup(this))
    , m_outgoing(new OutgoingMessages(
          &m_text,
          [this](const QString& message, qint32, OutgoingMessages::Confirmed confirmed,
                 OutgoingMessages::Refused refused) {
              // The callbacks are captured by copy since the server's answer may come after this
              // function has returned. A fault is turned into text here and reaches the input
              // group through the refused signal connected below.
              ChatRoomRed5Service(
                  this, [confirmed](const QVariant&) { confirmed(); },
                  [refused](const QVariant& fault) { refused(fault.toString()); })
                  .sendMessage(message);
          },
          this))
    , m_adverts(new AdvertRotation(this)) {
    connect(m_outgoing, &OutgoingMessages::refused, this,
            [this](const QString& why) { m_input->setRefusal(tr("Not sent: %1").arg(why)); });
    connect(m_input, &ChatInputGroup::messageSent, this, &ChatView::onMessageSent);
    connect(GlobalMessageHolder::getInstance(), &GlobalMessageHolder::predefinedChanged, this,
            [this] { m_input->input()->setText(GlobalMessageHolder::getInstance()->predefinedMessage()); });
    subscribe();
    SmiliesManager::getInstance()->registerImages();
    auto* rooms = RoomsManager::getInstance();
    connect(rooms, &RoomsManager::roomSwitched, this,
            [this](const RoomEvent& e) { onRoomSwitched(e.lastMessages); });
    connect(rooms, &RoomsManager::firstRoom, this, &ChatView::onFirstRoom);
    connect(rooms, &RoomsManager::roomsManagerCurrentRoomChanged, this, &ChatView::watchCurrentRoom);
    // A room may already be current when the view is created, and no change signal would come for
    // it, so its signals are connected directly once.
    watchCurrentRoom();
    // The local user shows up among the members; his group's rights change.
    connect(this, &ChatView::roomChanged, this, &ChatView::rightsChanged);
    connect(GroupsManager::getInstance(), &GroupsManager::groupsChanged, this, &ChatView::rightsChanged);
    connect(Red5CommandNetConnectionManager::getInstance(), &Red5CommandNetConnectionManager::disconnected,
            m_outgoing, &OutgoingMessages::connectionLost);
    // Without a local client there are no font settings to apply yet; onFirstRoom applies them
    // later.
    if (ChatClient::getLocalChatClient())
        m_input->applyFontSettings();
    connect(SiteChangesManager::getInstance(), &SiteChangesManager::optionsChanged, this,
            &ChatView::onOptionsChanged);
    // Who watches the local user is known from the session's start, before any row shows it.
    WebcamWatchers::getInstance();
}

// Handlers receive events regardless of room or receiver, so each one has to test for itself
// whether the event concerns the room shown or the local user.
void ChatView::subscribe() {
    auto* events = ServerEventsManager::getInstance();
    events->subscribe(ServerEvent::MESSAGE_ROOM, this, &ChatView::onMessageRoom);
    events->subscribe(ServerEvent::CONTROL_ROOM_CLEAR_TEXT, this, &ChatView::onClearText);
    events->subscribe(ServerEvent::NOTIFICATION_USER_ENTER_ROOM, this, &ChatView::onEnterRoom);
    events->subscribe(ServerEvent::NOTIFICATION_USER_TIMED_OUT, this, &ChatView::onTimedOut, 1);
    events->subscribe(ServerEvent::NOTIFICATION_USER_LEAVE_ROOM, this, &ChatView::onLeaveRoom, 1);
    events->subscribe(ServerEvent::NOTIFICATION_USER_LOGGED_OUT, this, &ChatView::onLeaveRoom, 1);
    events->subscribe(ServerEvent::NOTIFICATION_USER_KICKED, this, &ChatView::onKicked, 1);
    events->subscribe(ServerEvent::NOTIFICATION_USER_BANNED, this, &ChatView::onBanned, 1);
    events->subscribe(ServerEvent::NOTIFICATION_USER_BANNED_AUDIO, this, &ChatView::onBannedAudio, 1);
    events->subscribe(ServerEvent::NOTIFICATION_USER_BANNED_TEXT, this, &ChatView::onBannedText, 1);
    events->subscribe(ServerEvent::NOTIFICATION_USER_BANNED_TEXT_EXPIRED, this,
                      &ChatView::onBannedTextExpired, 1);
    events->subscribe(ServerEvent::NOTIFICATION_USER_BANNED_VIDEO, this, &ChatView::onBannedVideo, 1);
    events->subscribe(ServerEvent::NOTIFICATION_INVITE_WEBCAM, this, &ChatView::onInviteWebcam);
    events->subscribe(ServerEvent::NOTIFICATION_INVITE_ROOM, this, &ChatView::onInviteRoom);
    events->subscribe(ServerEvent::CONTROL_USER_CHANGE_ROOM, this, &ChatView::onChangeRoom);
}

// Display and history -------------------------------------------------------------------------

QStringList ChatView::entryToRichText(const QString& text) {
    // Text containing "<HTML" is read as markup, and markup that cannot be converted gives no
    // paragraphs. Other text is treated as a history line and gets the newline that ends it, just
    // as addMessage adds one to the holder.
    if (text.contains(QLatin1String("<HTML")))
        return MessageMarkup::toRichText(text).value_or(QStringList());
    return MessageMarkup::historyToRichText(text + '\n');
}

void ChatView::appendRich(const QStringList& paragraphs) {
    m_text.appendParagraphs(paragraphs);
}

void ChatView::receiveMessage(const QString& nickname, const QString& message, bool worksound) {
    appendMessage(MessageWithNickname(nickname, message), ConversationModel::Kind::Message);
    if (worksound)
        playSound(SoundType::PUBLIC_MESSAGE_RECEIVED);
}

QStringList ChatView::messageToRichText(const MessageWithNickname& message) {
    if (!message.markup())
        return {};
    return message.toRichText(SmiliesManager::getInstance()->pictures());
}

void ChatView::appendMessage(const MessageWithNickname& message, ConversationModel::Kind kind,
                             const QString& time) {
    // A message without readable markup is dropped entirely: no paragraph, no holder text and no
    // signals. Past messages carry the time handed in, which may be empty, while other kinds are
    // stamped with the present time.
    if (const auto& markup = message.markup()) {
        m_text.appendParagraphs(messageToRichText(message), kind,
                                kind == ConversationModel::Kind::History ? time : timeNow());
        m_messageHolder += *markup;
        keepRecent();
        emit messageHolderChanged();
        emit scrollToEnd();
    }
}

void ChatView::keepRecent() {
    // The two stores are trimmed separately, the model by paragraphs and the holder by characters,
    // so they need not reach back equally far.
    m_text.trimTo(kKeptParagraphs);
    if (m_messageHolder.size() <= kKeptHolderChars)
        return;
    // Cut at the start of a message, not inside one.
    const qsizetype from = m_messageHolder.size() - kKeptHolderChars;
    // With 262,200 characters held and 262,144 allowed, from is 56 and the cut falls on the first
    // "<HTML" at or after 56, so slightly less than the limit remains. Without such a tag the cut
    // comes after the next newline. If there is no newline either, indexOf gives -1, cut becomes 0
    // and the text is cut at from itself.
    qsizetype cut = m_messageHolder.indexOf(QLatin1String("<HTML"), from);
    if (cut < 0)
        cut = m_messageHolder.indexOf(QLatin1Char('\n'), from) + 1;
    m_messageHolder.remove(0, cut > 0 ? cut : from);
}

QString ChatView::timeNow() {
    // Hours and minutes only: the locale's short form may carry seconds, too wide for the column.
    return QLocale().toString(TimeSource::instance()->now().toLocalTime().time(), QStringLiteral("HH:mm"));
}

QString ChatView::timeOf(const QDateTime& at) {
    if (!at.isValid())
        return {};
    // The day is compared in local time on both sides; comparing UTC dates would label messages
    // near midnight with the wrong day. A message from 21:05 today gives "21:05", one from an
    // earlier 3 May gives "3 May" with "21:05" on the line below, in an English locale.
    const QDateTime local = at.toLocalTime();
    const QString hours = QLocale().toString(local.time(), QStringLiteral("HH:mm"));
    if (local.date() == TimeSource::instance()->now().toLocalTime().date())
        return hours;
    // An older one has its day above: the column is narrow.
    return QLocale().toString(local.date(), QStringLiteral("d MMM")) + QLatin1Char('\n') + hours;
}

void ChatView::addMessage(const QString& text) {
    appendRich(entryToRichText(text));
    m_messageHolder += text;
    // The newline separates plain entries in the holder and gives keepRecent a place to cut;
    // markup entries are found by their opening tag instead.
    if (!text.contains(QLatin1String("<HTML")))
        m_messageHolder += '\n';
    keepRecent();
    emit messageHolderChanged();
    emit scrollToEnd();
}

void ChatView::endSession() {
    clearMessagesWindow();
    // Zero matches no room in showRoomEntry, so the next session starts with a fresh conversation
    // even if it enters the same room.
    m_roomShown = 0;
    m_outgoing->clear();
    m_media.endSession();
    m_input->input()->setText({});
    m_input->setRefusal({});
}

void ChatView::clearMessagesWindow() {
    m_text.clear();
    if (!m_messageHolder.isEmpty()) {
        m_messageHolder.clear();
        emit messageHolderChanged();
    }
}

void ChatView::watchCurrentRoom() {
    // The connections to the previous room must go first, or changes in a room the user has left
    // would still refresh the title and member count. On the first call the handles are empty and
    // disconnect does nothing.
    disconnect(m_roomCaption);
    disconnect(m_roomName);
    disconnect(m_roomMembers);
    if (const auto room = RoomsManager::getInstance()->currentRoom()) {
        m_roomCaption = connect(room.data(), &ChatRoom::chatRoomCaptionChanged, this, &ChatView::roomChanged);
        m_roomName = connect(room.data(), &ChatRoom::roomNameChanged, this, &ChatView::roomChanged);
        m_roomMembers =
            connect(room.data(), &ChatRoom::chatRoomClientsOnlineChanged, this, &ChatView::roomChanged);
    }
    // Emitted without a room too, so that the title falls back to "No room" and the member count
    // to an empty text.
    emit roomChanged();
}

QString ChatView::roomTitle() const {
    const auto room = RoomsManager::getInstance()->currentRoom();
    return room ? room->name() : tr("No room");
}

QString ChatView::roomMembers() const {
    const auto room = RoomsManager::getInstance()->currentRoom();
    return room ? tr("%n in the room", nullptr, room->clientsCount()) : QString();
}

void ChatView::rebuildDisplay() {
    // Once laid out at its new size, the view shows the newest message.
    afterCycles(this, 2, [this] { emit scrollToEnd(); });
}

void ChatView::appendNotice(const NoticeParagraph& notice) {
    m_text.appendNotice(notice);
    const auto* options = Options::getInstance();
    const int limit = options->optionInt(QStringLiteral("globalChatMessagesLimit"));
    // The site's own limit applies to the whole conversation, messages included, each time a
    // notice is added. A limit of zero or less is ignored, since trimming to it would leave
    // nothing to read.
    if (options->optionFlag(QStringLiteral("isGlobalChatMessagesLimitEnabled")) && limit > 0)
        m_text.trimTo(limit);
    emit scrollToEnd();
}

void ChatView::activateLink(int row, const QString& href) {
    if (m_text.activateNoticeLink(row, href))
        return;
    const QUrl url(href);
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        emit openUrl(url.toString());
}

// Server events ---------------------------------------------------------------------------------

bool ChatView::userNoticeTest(const ServerEvent& e) const {
    // The local user is left out, so he gets no notice about his own coming and going.
    return e.isReceiverRoomCurrent() && e.isSenderChatClientExists() && !e.isSenderChatClientLocal();
}

bool ChatView::moderationNoticeTest(const ServerEvent& e) const {
    // Here the sender is the moderator, and he may be the local user: a moderator sees the notices
    // of his own actions.
    return e.isReceiverRoomCurrent() && e.isSenderChatClientExists();
}

void ChatView::onMessageRoom(ServerEvent& e) {
    // The local user's own messages are skipped because onMessageSent has already put them on the
    // screen; without this test they would appear twice.
    if (!e.isReceiverChatRoomExists() || !e.isSenderChatClientExists() || !e.isReceiverRoomCurrent() ||
        e.isSenderChatClientLocal())
        return;
    receiveMessage(e.senderChatClient()->nicknameCensored(), VariantUtil::toString(e.body()));
}

bool ChatView::canClearText() const {
    return RoomsManager::getInstance()->currentRoom() &&
           ChatClient::localGroupAllows(Permissions::CLEAR_TEXT);
}

void ChatView::clearRoomText() {
    const auto room = RoomsManager::getInstance()->currentRoom();
    // The right is tested again because the view can invoke this at any time, including after the
    // user's group has lost it. Nothing is cleared here; onClearText does that when the event
    // arrives.
    if (!room || !canClearText())
        return;
    DataRed5Service().postEvent(ServerEventScope::ROOM, ServerEvent::CONTROL_ROOM_CLEAR_TEXT, QVariant(),
                                Options::getInstance()->userId(), room->id());
}

void ChatView::onClearText(ServerEvent& e) {
    if (!e.isReceiverRoomCurrent())
        return;
    // Clearing comes first so that the line naming the sender remains as the first entry of the
    // emptied conversation.
    clearMessagesWindow();
    const auto sender = e.senderChatClient();
    addMessage((sender ? sender->nickName() : QString()) +
               QStringLiteral(" cleared the screen for all users."));
}

QString ChatView::noticeTemplate(const QString& key) {
    // One rule for the enter, leave and time-out notices: the site's template, when it has one
    // with more than blanks, makes the notice; an empty one turns it off.
    const QString text = VariantUtil::toString(InfoMessagesManager::getInstance()->getMessage(key));
    // Trimming serves the test alone: the template is returned with its outer blanks, which may
    // separate it from the nickname.
    return text.trimmed().isEmpty() ? QString() : text;
}

void ChatView::onEnterRoom(ServerEvent& e) {
    // A member coming back after a lost connection has not arrived: nothing to tell.
    if (!userNoticeTest(e) || !e.senderChatClient()->visible() || ChatRoom::isReconnection(e))
        return;
    const QString tmpl = noticeTemplate(InfoMessagesManager::ENTER_ROOM);
    if (tmpl.isEmpty())
        return;
    const auto sender = e.senderChatClient();
    // The country is passed on only when the local user's group has the right to it; otherwise it
    // stays empty.
    const QString country =
        ChatClient::localGroupAllows(Permissions::USE_IP2C) ? sender->country() : QString();
    appendNotice(ParagraphBuilder::getServiceMessageWithNickname(sender->nicknameCensored(), tmpl,
                                                                 m_input->input(), country));
}

void ChatView::onTimedOut(ServerEvent& e) {
    if (!userNoticeTest(e))
        return;
    const QString tmpl = noticeTemplate(InfoMessagesManager::TIMED_ROOM);
    if (tmpl.isEmpty())
        return;
    appendNotice(ParagraphBuilder::getServiceMessageWithNickname(e.senderChatClient()->nicknameCensored(),
                                                                 tmpl, m_input->input()));
}

void ChatView::onLeaveRoom(ServerEvent& e) {
    // Serves both leaving the room and logging out. An invisible user's departure is kept quiet,
    // as is his arrival in onEnterRoom, so the notices do not give him away.
    if (!userNoticeTest(e) || !e.senderChatClient()->visible() || ChatRoom::isReconnection(e))
        return;
    const QString text = noticeTemplate(InfoMessagesManager::LEAVE_ROOM);
    if (text.isEmpty())
        return;
    appendNotice(ParagraphBuilder::getServiceMessageWithNickname(e.senderChatClient()->nicknameCensored(),
                                                                 text, m_input->input()));
}

void ChatView::moderationNotice(ServerEvent& e, qint32 subjectId, const QString& text, const QString& sound) {
    if (!moderationNoticeTest(e))
        return;
    // The subject is looked up by id and may be unknown here, in which case neither notice nor
    // sound follows. The text stands between the two names, which is why callers pass it with a
    // blank at both ends, as in "Ann kicked by Bob".
    const auto subject = ChatClient::getById(subjectId);
    if (!subject)
        return;
    appendNotice(ParagraphBuilder::getServiceMessageWithTwoNicknames(
        subject->nicknameCensored(), e.senderChatClient()->nicknameCensored(), text, m_input->input()));
    if (!sound.isEmpty())
        playSound(sound);
}

void ChatView::onKicked(ServerEvent& e) {
    moderationNotice(e, e.bodyAsId(), QStringLiteral(" kicked by "), SoundType::KICK);
}

void ChatView::onBanned(ServerEvent& e) {
    const QVariantMap body = VariantUtil::toMap(e.body());
    // The body comes in two forms: a map holding "clientId", or the bare id. A body that gives no
    // map entries is read as the bare id.
    const qint32 subject = body.isEmpty() ? e.bodyAsId() : VariantUtil::toInt(body.value("clientId"));
    moderationNotice(e, subject, QStringLiteral(" banned by "), SoundType::BAN);
}

void ChatView::onBannedAudio(ServerEvent& e) {
    moderationNotice(e, e.bodyAsId(), QStringLiteral(" mic closed by "), {});
}

void ChatView::onBannedText(ServerEvent& e) {
    // The tests are made here as well as in moderationNotice, which returns nothing to tell
    // whether it passed, because the gag flag below must depend on them too.
    if (!moderationNoticeTest(e) || !e.isBodyChatClientExists())
        return;
    moderationNotice(e, e.bodyAsId(), QStringLiteral(" has been gagged by "), {});
    if (e.bodyChatClient()->nicknameCensored() == Globals::getInstance()->user())
        Globals::getInstance()->setBGagged(true);
}

void ChatView::onBannedTextExpired(ServerEvent& e) {
    // The server tells the gagged user alone, when the gag's time is over or it was lifted.
    auto* globals = Globals::getInstance();
    // Requiring the flag to be set keeps a repeated expiry event from showing the notice a second
    // time.
    if (e.receiverId() != Options::getInstance()->userId() || !globals->bGagged())
        return;
    globals->setBGagged(false);
    appendNotice(
        ParagraphBuilder::getServiceMessage(tr("Your gag is over: you may write again."), m_input->input()));
}

void ChatView::onBannedVideo(ServerEvent& e) {
    moderationNotice(e, e.bodyAsId(), QStringLiteral(" video closed by "), {});
}

void ChatView::onInviteWebcam(ServerEvent& e) {
    const auto sender = e.senderChatClient();
    if (!sender || BlockedManager::getInstance()->isBlocked(sender))
        return;
    // Only a user whose stream this client plays can be watched; asking must not start one.
    StreamControl* streams = StreamControl::instance();
    if (!streams || !streams->isPublicRemoteStreamCreated(sender))
        return;
    playSound(SoundType::INVITE_RECEIVED);
    // The kind tells the view which accept method to call on a yes, and the id is that method's
    // argument: here the inviter's client id, in onInviteRoom the room's id.
    emit invitation(sender->nicknameCensored() + QStringLiteral(" invites you to view the webcam. Watch?"),
                    QStringLiteral("webcam"), sender->id());
}

void ChatView::onInviteRoom(ServerEvent& e) {
    const auto sender = e.senderChatClient();
    if (!sender || BlockedManager::getInstance()->isBlocked(sender))
        return;
    const qint32 roomId = e.bodyAsId();
    const auto room = ChatRoom::getById(roomId);
    // An invitation into the room the user is in asks nothing.
    if (!room || roomId == RoomsManager::getInstance()->currentRoomId())
        return;
    emit invitation(sender->nicknameCensored() + QStringLiteral(" invites you to the room '") +
                        VariantUtil::toString(room->record().value("name")) + QStringLiteral("'. Join?"),
                    QStringLiteral("room"), roomId);
}

void ChatView::acceptRoomInvitation(int roomId) {
    // The room is looked up again because it may have gone while the question was open; then the
    // answer has no effect.
    if (const auto room = ChatRoom::getById(roomId))
        RoomsManager::getInstance()->switchRoom(room);
}

bool ChatView::acceptWebcamInvitation(int clientId) {
    const auto inviter = ChatClient::getById(clientId);
    if (!inviter || inviter->isLocal())
        return false;
    return RemoteVideoManager::getInstance()->watchWebcam(inviter);
}

void ChatView::onChangeRoom(ServerEvent& e) {
    if (e.receiverId() != Options::getInstance()->userId())
        return;
    if (const auto room = ChatRoom::getById(e.bodyAsId())) {
        // Told once the new room is shown: who moved him, and where.
        const auto by = e.senderChatClient();
        // Must be stored before switchRoom, since onRoomSwitched reads it and may run within that
        // call. An unknown sender leaves the name empty, and the notice then speaks of "A
        // moderator".
        m_movedBy = {room->id(), by ? by->nicknameCensored() : QString()};
        RoomsManager::getInstance()->switchRoom(room);
    }
}

// Own messages and room switches -------------------------------------------------------------

void ChatView::onMessageSent(const QString& message, const QString& nickname) {
    if (message.isEmpty())
        return;
    const MessageWithNickname read(nickname, message);
    const auto& markup = read.markup();
    if (!markup)
        return;
    playSound(SoundType::PUBLIC_MESSAGE_RECEIVED);
    // The tag ties the paragraphs to the outgoing message, so its status can be shown on them.
    // Submitting comes last, once the paragraphs exist, because an answer has to find them. What
    // is sent is the message as typed, while the display gets the version with the nickname.
    const int tag = m_outgoing->add(message);
    m_text.appendParagraphs(messageToRichText(read), ConversationModel::Kind::Message, timeNow(), tag);
    m_messageHolder += *markup;
    keepRecent();
    emit messageHolderChanged();
    emit scrollToEnd();
    m_outgoing->submit(tag);
}

void ChatView::retryMessage(int row) {
    m_outgoing->retry(row);
}

void ChatView::showRoomEntry(qint32 roomId, const QString& welcome, const QVariantList& lastMessages) {
    // True only when a known room is entered again while its conversation is still on the screen.
    // For example, with m_roomShown 7 and paragraphs present, entering 7 keeps them and skips
    // welcome, sound and news; entering 8, or 7 after the window was cleared, starts anew.
    const bool sameRoom = roomId != 0 && roomId == m_roomShown && m_text.count() > 0;
    m_roomShown = roomId;
    if (!sameRoom) {
        clearMessagesWindow();
        playSound(SoundType::WELCOME_MESSAGE);
        if (!welcome.isEmpty()) {
            addMessage(welcome);
            addMessage({});
        }
        showNews();
    }
    for (const QVariant& m : lastMessages) {
        const QVariantMap record = VariantUtil::toMap(m);
        const QString login = VariantUtil::toString(record.value("login"));
        const QString body = VariantUtil::toString(record.value("body"));
        const MessageWithNickname message(login, body);
        const auto& markup = message.markup();
        // On re-entry the server may hand over messages already on the screen. One counts as shown
        // when its full markup, nickname included, is found in the holder, which is why
        // appendMessage and onMessageSent store that markup unchanged.
        if (sameRoom && markup && m_messageHolder.contains(*markup))
            continue;
        appendMessage(message, ConversationModel::Kind::History,
                      timeOf(VariantUtil::toDateTime(record.value("time"))));
        playSound(SoundType::PUBLIC_MESSAGE_RECEIVED);
    }
    // Done after the history is in place, so that messages released now follow it. The flag tells
    // whether they still belong to the room shown; the text is the reason given for those that do
    // not.
    m_outgoing->releaseWaiting(sameRoom, tr("Not sent: you are in another room now."));
}

void ChatView::onRoomSwitched(const QVariantList& lastMessages) {
    QString welcome;
    const auto room = RoomsManager::getInstance()->currentRoom();
    if (room) {
        welcome = room->welcomeMessage();
        const auto local = ChatClient::getLocalChatClient();
        // Only the first placeholder is replaced, and 10 is the length of "%username%". With the
        // nickname Ann, "Hi %username%!" has it at 3 and becomes "Hi Ann!". Without a local client
        // the placeholder is simply removed.
        const qsizetype at = welcome.indexOf(QLatin1String("%username%"));
        if (at >= 0)
            welcome.replace(at, 10, local ? local->nicknameCensored() : QString());
    }
    // A switch always starts the conversation anew, even into the room shown.
    m_roomShown = 0;
    showRoomEntry(room ? room->id() : 0, welcome, lastMessages);
    // The notice has to follow showRoomEntry, which clears the window. It is given only if the
    // room now shown is the one the user was moved to.
    if (room && m_movedBy && m_movedBy->roomId == room->id()) {
        NoticeParagraph moved;
        if (m_movedBy->by.isEmpty())
            moved.runs = {{tr("A moderator moved you to %1.").arg(room->name())}};
        else
            moved.runs = {{m_movedBy->by, true}, {tr(" moved you to %1.").arg(room->name())}};
        moved.input = m_input->input();
        appendNotice(moved);
    }
    // Forgotten after any switch, matching or not, so that an old move is not reported when the
    // user later enters that room himself.
    m_movedBy.reset();
}

QString ChatView::newsEntry(const QString& news) {
    if (news.trimmed().isEmpty())
        return {};
    // The site's news is plain text: shown as it was typed, never as markup.
    QString body = news.trimmed().toHtmlEscaped();
    // Line breaks are inserted after escaping, or the tags themselves would be escaped and shown
    // as text. "a<b" followed by a new line with "c" becomes "a&lt;b<BR/>c".
    body.replace(QLatin1Char('\n'), QLatin1String("<BR/>"));
    return QStringLiteral("<HTML><P><B>") + tr("News:") + QStringLiteral("</B> ") + body +
           QStringLiteral("</P></HTML>");
}

void ChatView::showNews() {
    // The text is remembered even when blank, so onOptionsChanged can tell a real change from a
    // change to some other option.
    m_news = VariantUtil::toString(Options::getInstance()->option(QStringLiteral("news_message")));
    const QString entry = newsEntry(m_news);
    if (!entry.isEmpty())
        addMessage(entry);
}

void ChatView::onOptionsChanged() {
    // New news reach those already in a room at once.
    const QString news =
        VariantUtil::toString(Options::getInstance()->option(QStringLiteral("news_message")));
    // Without a room, m_news is left as it is and nothing is lost: showRoomEntry shows the current
    // news when a room is entered.
    if (news == m_news || !RoomsManager::getInstance()->currentRoom())
        return;
    showNews();
}

void ChatView::onFirstRoom() {
    applyFontSettings();
}

// Font panel ------------------------------------------------------------------------------------

void ChatView::applyFontSettings() {
    m_input->applyFontSettings();
    // The flags are read back from the font in effect, so the panel's buttons follow the stored
    // settings, replacing what a setter assigned beforehand.
    const MessageFont font = InputMessageTextArea::localFont();
    m_bold = font.bold;
    m_italic = font.italic;
    m_under = font.underline;
    emit fontPanelChanged();
}

void ChatView::fontButton() {
    // A second press must not store "font" as the state to return to, or fontBack could no longer
    // leave the panel.
    if (m_state == QLatin1String("font"))
        return;
    m_stateBeforeFont = m_state;
    m_state = QStringLiteral("font");
    emit stateChanged();
}

void ChatView::fontBack() {
    m_state = m_stateBeforeFont;
    emit stateChanged();
    afterCycles(this, 2, [this] { rebuildDisplay(); }); // four cycles in all
}

namespace {
ClientSettings* localSettings() {
    // Null until there is a local client; the setters below then store nothing.
    const auto local = ChatClient::getLocalChatClient();
    return local ? local->settings() : nullptr;
}
} // namespace

// The three style setters work alike: the flag changes at once and the setting is stored, but the
// input and the panel's signal follow one event loop turn later through applyFontSettings.
// setColor applies its change immediately.
void ChatView::setBold(bool on) {
    m_bold = on;
    if (auto* s = localSettings())
        s->setFontBold(on);
    afterCycles(this, 1, [this] { applyFontSettings(); });
}

void ChatView::setItalic(bool on) {
    m_italic = on;
    if (auto* s = localSettings())
        s->setFontItalic(on);
    afterCycles(this, 1, [this] { applyFontSettings(); });
}

void ChatView::setUnder(bool on) {
    m_under = on;
    if (auto* s = localSettings())
        s->setFontUnderScore(on);
    afterCycles(this, 1, [this] { applyFontSettings(); });
}

QString ChatView::colorText(int red, int green, int blue) {
    auto hex = [](int v) {
        // Each part is held to 0..255 and padded to two digits; without the padding a small value
        // would shift the digits after it. For example, 300, 5, 0 gives "ff0500".
        return QString::number(std::clamp(v, 0, 255), 16).rightJustified(2, '0');
    };
    return hex(red) + hex(green) + hex(blue);
}

void ChatView::setColor(int red, int green, int blue) {
    if (auto* s = localSettings())
        s->setFontColor(colorText(red, green, blue));
    applyFontSettings();
}

} // namespace brivo
