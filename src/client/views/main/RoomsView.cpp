#include "views/main/RoomsView.h"

#include "chat/client/Permissions.h"
#include "chat/client/managers/RoomsManager.h"
#include "chat/client/models/ChatRoom.h"
#include "chat/client/service/red5/ChatRoomsRed5Service.h"
#include "views/ModelAccess.h"

namespace brivo {

RoomsView::RoomsView(QObject* parent)
    : QObject(parent)
    , m_model(ModelAccess::roomsModel()) {
    auto* rooms = RoomsManager::getInstance();
    connect(rooms, &RoomsManager::roomSwitched, this, &RoomsView::roomSwitched);
    connect(rooms, &RoomsManager::roomsManagerCurrentRoomChanged, this, &RoomsView::canCreateRoomChanged);
}

void RoomsView::setSelectedIndex(int index) {
    if (index == m_selected)
        return;
    m_selected = index;
    emit selectedIndexChanged();
    if (index < 0 || index >= RoomsManager::getInstance()->roomList().size())
        return;
    const qint32 id = ModelAccess::roomIdAt(index);
    if (const auto room = ModelAccess::room(id))
        ModelAccess::switchRoom(room);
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
    return ModelAccess::localGroupAllows(Permissions::CREATE_ROOM);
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
    m_max = QStringLiteral("100");
    emit formChanged();
}

} // namespace brivo
