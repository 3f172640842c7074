/*
 * Edits the selected room through text fields, and creates, deletes or makes default rooms by
 * request to the server. Selecting a room copies its values into the fields; save() checks and
 * converts them and sends them together with the values the form does not show. The room list
 * itself is always read from the manager, whose model signals are passed on as roomsChanged.
 * Creating a room is a separate state with its own input fields.
 */
#include "views/settings/SettingsRoomsView.h"

#include "chat/client/managers/RoomsManager.h"
#include "chat/client/models/ChatRoom.h"
#include "chat/client/models/RoomsListModel.h"
#include "chat/client/service/red5/ChatRoomsRed5Service.h"

namespace brivo {

namespace {
QList<QSharedPointer<ChatRoom>> allRooms() {
    return RoomsManager::getInstance()->roomList();
}
} // namespace

SettingsRoomsView::SettingsRoomsView(QObject* parent)
    : SettingsScreen(parent) {
    // Inserts, removals, resets and changes inside a row all alter what rooms() returns, so each
    // one is forwarded.
    auto* list = RoomsManager::getInstance()->rooms();
    connect(list, &QAbstractItemModel::rowsInserted, this, &SettingsRoomsView::roomsChanged);
    connect(list, &QAbstractItemModel::rowsRemoved, this, &SettingsRoomsView::roomsChanged);
    connect(list, &QAbstractItemModel::modelReset, this, &SettingsRoomsView::roomsChanged);
    connect(list, &QAbstractItemModel::dataChanged, this, &SettingsRoomsView::roomsChanged);
    // The fields are written by the screen: each change not made by setEditFields is an edit.
    connect(this, &SettingsRoomsView::formChanged, this, [this] { edited(); });
}

QVariantList SettingsRoomsView::rooms() const {
    QVariantList list;
    for (const auto& r : allRooms())
        list.append(QVariantMap{{"id", r->id()}, {"name", r->name()}});
    return list;
}

void SettingsRoomsView::show() {
    // Keeps the selection when it still exists and otherwise takes the first room; with no rooms,
    // nothing is selected. Selecting the same room again still refills the fields, which replaces
    // unsaved edits.
    setSelectedIndex(m_selected >= 0 && m_selected < allRooms().size() ? m_selected : 0);
}

qint32 SettingsRoomsView::selectedId() const {
    // A position outside the list gives a null pointer, hence 0 for no room.
    const auto r = allRooms().value(m_selected);
    return r ? r->id() : 0;
}

void SettingsRoomsView::setSelectedIndex(int index) {
    const auto r = allRooms().value(index);
    if (!r)
        return;
    if (index != m_selected)
        edited(); // what was saved is another room's
    m_selected = index;
    // The password itself is not shown: the mask only tells that the room has one. save() sends
    // whatever the field then holds.
    setEditFields(r->name(), QString::number(r->maxUsers()), QString::number(r->index()),
                  r->hasPassword() ? QLatin1String(PASSWORD_MASK) : QString(), r->roomInfoText(),
                  r->welcomeMessage());
}

void SettingsRoomsView::setEditFields(const QString& name, const QString& maxUsers, const QString& order,
                                      const QString& password, const QString& description,
                                      const QString& welcome) {
    m_name = name;
    m_maxUsers = maxUsers;
    m_order = order;
    m_password = password;
    m_description = description;
    m_welcome = welcome;
    // All six fields are set before the single signal, and the guard keeps that signal from
    // counting as an edit.
    const Filling filling(this);
    emit formChanged();
}

void SettingsRoomsView::newRoomButton() {
    setState(QStringLiteral("newRoom"));
}

void SettingsRoomsView::createRoom() {
    if (m_state != QLatin1String("newRoom"))
        return;
    // An empty name leaves the state at "newRoom", so the user can correct it and try again.
    if (m_newName.trimmed().isEmpty())
        return setStatus(tr("Name the new room."));
    ChatRoomsRed5Service(
        this, [this](const QVariant&) { setStatus(tr("Room created.")); }, refused())
        .createRoom(m_newName.trimmed(), m_newMaxUsers);
    // Returns to the normal state as soon as the request is sent; the outcome shows later in the
    // status line.
    setState(QStringLiteral("normal"));
}

void SettingsRoomsView::cancelNewRoom() {
    setState(QStringLiteral("normal"));
}

void SettingsRoomsView::save() {
    const auto room = allRooms().value(m_selected);
    if (!room)
        return setStatus(tr("Choose a room."));
    bool ok = false;
    const int maxUsers = m_maxUsers.trimmed().toInt(&ok);
    // Spaces around the number are accepted, so " 25 " gives 25, while "12a", an empty field and
    // "-3" are refused before anything is sent.
    if (!ok || maxUsers < 0)
        return setStatus(tr("The most users must be a number."));
    // Icon and name colour have no field here and are taken from the room, so that saving keeps
    // them. The icon path is cut to its last part: "images/rooms/a.png" is sent as "a.png".
    ChatRoomChanges c;
    c.name = m_name.trimmed();
    c.maxUsers = maxUsers;
    c.password = m_password;
    c.roomInfoText = m_description;
    c.index = m_order.trimmed().toInt();
    c.welcomeMessage = m_welcome;
    // The server keeps the icon as a file name under its images.
    c.fullRoomIconImagePath = room->fullRoomIconImagePath().section(u'/', -1);
    c.nameTextColor = room->nameTextColor();
    setStatus(tr("Saving…"));
    ChatRoomsRed5Service(this, saved(), refused()).changeRoom(room->id(), c);
}

void SettingsRoomsView::deleteSelected() {
    // An id of 0 means no room is selected, and no request is sent.
    if (const qint32 id = selectedId())
        ChatRoomsRed5Service(
            this, [this](const QVariant&) { setStatus(tr("Room deleted.")); }, refused())
            .deleteRoom(id);
}

void SettingsRoomsView::makeDefault() {
    if (const qint32 id = selectedId())
        ChatRoomsRed5Service(
            this, [this](const QVariant&) { setStatus(tr("Default room set.")); }, refused())
            .setDefaultRoom(id);
}

void SettingsRoomsView::setState(const QString& state) {
    // Cancelling when already in the normal state therefore emits nothing.
    if (state != m_state) {
        m_state = state;
        emit currentStateChanged();
    }
}

} // namespace brivo
