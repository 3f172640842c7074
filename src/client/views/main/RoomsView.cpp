/*
 * Keeps the list's mark on the room RoomsManager reports as current and turns a tap into a request
 * to switch. A tap first passes local checks for a full room and a missing password, then goes to
 * switchRoom. The outcome comes back through the manager's signals: a changed current room clears
 * the refusal and the prompt and moves the mark, while a refusal either opens the password prompt
 * or becomes a line of text. The form for a new room shares nothing with this path but the view's
 * state.
 */
#include "views/main/RoomsView.h"

#include "chat/client/Permissions.h"
#include "chat/client/TabsPermissions.h"
#include "chat/client/managers/RoomsManager.h"
#include "chat/client/models/ChatClient.h"
#include "chat/client/models/ChatRoom.h"
#include "chat/client/service/red5/ChatRoomsRed5Service.h"

namespace brivo {

RoomsView::RoomsView(QObject* parent)
    : QObject(parent)
    , m_model(RoomsManager::getInstance()->rooms()) {
    auto* rooms = RoomsManager::getInstance();
    connect(rooms, &RoomsManager::roomSwitched, this, &RoomsView::roomSwitched);
    connect(rooms, &RoomsManager::roomsManagerCurrentRoomChanged, this, &RoomsView::canCreateRoomChanged);
    // This slot ends whatever the last attempt left on screen before the mark moves, so neither an
    // old refusal nor an open prompt outlasts a change of room.
    connect(rooms, &RoomsManager::roomsManagerCurrentRoomChanged, this, [this] {
        setRefusal({});
        if (m_passwordRoom != 0)
            askPassword(0, {}); // entered, or the session ended
        followCurrentRoom();
    });
    connect(rooms, &RoomsManager::switchRefused, this, &RoomsView::onSwitchRefused);
    if (m_model) {
        // Rows come and go (rooms created, deleted, reordered): the current one keeps its mark.
        connect(m_model, &QAbstractItemModel::modelReset, this, &RoomsView::followCurrentRoom);
        connect(m_model, &QAbstractItemModel::rowsInserted, this, &RoomsView::followCurrentRoom);
        connect(m_model, &QAbstractItemModel::rowsRemoved, this, &RoomsView::followCurrentRoom);
        connect(m_model, &QAbstractItemModel::rowsMoved, this, &RoomsView::followCurrentRoom);
    }
    // The signals report later changes only, so the starting selection is worked out here.
    followCurrentRoom();
}

// Finds the row by room id, since row numbers shift as rooms come and go: with ids 5, 9, 12 and
// current room 9 the row is 1, and a room inserted above makes it 2. With no current room (id 0),
// no model or no match the row is -1, which selects nothing.
void RoomsView::followCurrentRoom() {
    const qint32 current = RoomsManager::getInstance()->currentRoomId();
    int row = -1;
    const int rows = m_model ? m_model->rowCount() : 0;
    for (int i = 0; i < rows && current != 0; ++i) {
        if (RoomsManager::getInstance()->rooms()->idAt(i) == current) {
            row = i;
            break;
        }
    }
    if (row == m_selected)
        return;
    m_selected = row;
    emit selectedIndexChanged();
}

// The watch on a full room is dropped before the texts are compared, so it ends even when the same
// words are set again. A caller that wants a watch must therefore connect it after this call.
void RoomsView::setRefusal(const QString& why) {
    for (const auto& watch : m_fullWatch)
        disconnect(watch);
    if (why == m_refusal)
        return;
    m_refusal = why;
    emit refusalChanged();
}

void RoomsView::onSwitchRefused(qint32 roomId, const QString& why) {
    const auto room = ChatRoom::getById(roomId);
    // A password room refused in words (no password, a wrong or an outdated one): ask for it,
    // whoever asked for the switch (a tap, an invitation).
    if (room && room->hasPassword() && !why.isEmpty()) {
        setRefusal({});
        // The reason is shown only if this room's prompt was already open. A first refusal for
        // room 7 opens the prompt without an error; a second one, after a password was typed,
        // shows why.
        askPassword(roomId, m_passwordRoom == roomId ? why : QString());
        return;
    }
    const QString name = room ? room->name() : tr("this room");
    // The two-argument arg() fills both places in one pass, so a percent sign in the room's name
    // is not taken for a place marker.
    setRefusal(why.isEmpty() ? tr("You may not enter %1 now.").arg(name) : tr("%1: %2").arg(name, why));
}

// Room id 0 closes the prompt. Room and error change together under one signal, so a reader never
// sees the error of one room beside the name of another.
void RoomsView::askPassword(qint32 roomId, const QString& error) {
    if (roomId == m_passwordRoom && error == m_passwordError)
        return;
    m_passwordRoom = roomId;
    m_passwordError = error;
    emit passwordPromptChanged();
}

QString RoomsView::passwordRoomName() const {
    const auto room = m_passwordRoom != 0 ? ChatRoom::getById(m_passwordRoom) : nullptr;
    return room ? room->name() : QString();
}

void RoomsView::enterPassword(const QString& password) {
    const auto room = m_passwordRoom != 0 ? ChatRoom::getById(m_passwordRoom) : nullptr;
    if (!room)
        return;
    if (password.isEmpty()) {
        askPassword(m_passwordRoom, tr("Type the room's password."));
        return;
    }
    // The prompt stays open while the request is under way: a change of current room closes it, a
    // refusal puts its reason there.
    RoomsManager::getInstance()->switchRoom(room, password);
}

void RoomsView::cancelPassword() {
    askPassword(0, {});
}

void RoomsView::setSelectedIndex(int index) {
    // The list's own selection moved with the tap: put it back on the current room.
    emit selectedIndexChanged();
    // m_selected is left alone throughout this method; only followCurrentRoom moves it, once the
    // manager reports the new room.
    if (index == m_selected || index < 0 || index >= RoomsManager::getInstance()->roomList().size())
        return;
    const auto room = ChatRoom::getById(RoomsManager::getInstance()->rooms()->idAt(index));
    if (!room)
        return;
    // Refusals the client can tell in advance, in words; the server still decides.
    if (isFull(*room)) {
        setRefusal(
            tr("%1 is full (%2 of %3).").arg(room->name()).arg(room->clientsCount()).arg(room->maxUsers()));
        // Said while true only: someone leaving (or a larger room) takes the line away.
        auto stillFull = [this, r = room.data()] {
            if (!isFull(*r))
                setRefusal({});
        };
        // Both numbers isFull compares can change, so both signals are watched. The connections
        // are kept so that setRefusal can cut them when another text takes over.
        m_fullWatch = {connect(room.data(), &ChatRoom::chatRoomCaptionChanged, this, stillFull),
                       connect(room.data(), &ChatRoom::chatRoomMaxUsersChanged, this, stillFull)};
        return;
    }
    setRefusal({});
    // Room administrators enter without one; a password typed this session is sent again.
    if (room->hasPassword() && !ChatClient::localGroupHasTab(TabsPermissions::TAB_ROOMS) &&
        RoomsManager::getInstance()->roomKey(room->id()).isEmpty()) {
        askPassword(room->id(), {});
        return;
    }
    RoomsManager::getInstance()->switchRoom(room);
}

// A maximum of 0 or less means no limit. The limit itself counts as full: 10 of 10 is full, 9 of
// 10 is not.
bool RoomsView::isFull(const ChatRoom& room) {
    return room.maxUsers() > 0 && room.clientsCount() >= room.maxUsers();
}

void RoomsView::setRoomName(const QString& name) {
    if (name == m_name)
        return;
    m_name = name;
    emit formChanged();
}

void RoomsView::setMaxUsers(const QString& max) {
    if (max == m_max)
        return;
    m_max = max;
    emit formChanged();
}

bool RoomsView::canCreateRoom() const {
    return ChatClient::localGroupAllows(Permissions::CREATE_ROOM);
}

void RoomsView::setState(const QString& state) {
    if (state == m_state)
        return;
    m_state = state;
    emit currentStateChanged();
}

void RoomsView::createRoomButton() {
    setState(QStringLiteral("create"));
}

// The form is cleared and the list brought back only in the callback, so the typed values stay in
// place until it runs.
void RoomsView::create() {
    ChatRoomsRed5Service(this, [this](const QVariant&) {
        resetForm();
        setState(QStringLiteral("rooms"));
    }).createRoom(m_name, m_max);
}

void RoomsView::cancel() {
    resetForm();
    setState(QStringLiteral("rooms"));
}

void RoomsView::resetForm() {
    m_name.clear();
    // Must match the initial value of m_max in the header, or the form would open differently the
    // second time.
    m_max = QStringLiteral("100");
    emit formChanged();
}

} // namespace brivo
