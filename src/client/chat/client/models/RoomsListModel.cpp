/*
 * Presents rooms as rows sorted by index, with an arrival number from m_seq breaking ties. m_seq
 * also serves as the set of held rooms, so it and m_rooms must change together. add() finds its
 * row by binary search, which needs the rows already in order; each held room's index signal leads
 * to refresh(), which restores that order.
 */
#include "chat/client/models/RoomsListModel.h"

#include "chat/client/models/ChatRoom.h"

#include <algorithm>

namespace brivo {

namespace {
qint32 indexOf(const ChatRoom* r) {
    return r->index();
}
QString nameOf(const ChatRoom* r) {
    return r->name();
}
} // namespace

int RoomsListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rooms.size());
}

QVariant RoomsListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const auto& r = m_rooms.at(index.row());
    switch (role) {
    case ChatRoomRole:
        return QVariant::fromValue(static_cast<QObject*>(r.data()));
    case RoomIdRole:
        return r->id();
    case NameRole:
    case Qt::DisplayRole:
        return nameOf(r.data());
    default:
        return {};
    }
}

QHash<int, QByteArray> RoomsListModel::roleNames() const {
    return {{ChatRoomRole, "chatRoom"}, {RoomIdRole, "roomId"}, {NameRole, "name"}};
}

qint32 RoomsListModel::idAt(int row) const {
    const auto room = at(row);
    return room ? room->id() : 0;
}

QSharedPointer<ChatRoom> RoomsListModel::findById(qint32 id) const {
    for (const auto& r : m_rooms)
        if (r->id() == id)
            return r;
    return {};
}

bool RoomsListModel::lessThan(const ChatRoom* a, const ChatRoom* b) const {
    const qint32 ia = indexOf(a), ib = indexOf(b);
    if (ia != ib)
        return ia < ib;
    // A room missing from m_seq would read as 0 and sort as if it had come first, so rooms are
    // numbered before they are compared.
    return m_seq.value(a) < m_seq.value(b);
}

// Gives the row before the first room that sorts after this one. With indexes 1, 3, 3 held, a
// newly numbered room of index 3 gets row 3, behind its equals.
int RoomsListModel::upperBound(const ChatRoom* room) const {
    const auto it = std::upper_bound(
        m_rooms.begin(), m_rooms.end(), room,
        [this](const ChatRoom* r, const QSharedPointer<ChatRoom>& e) { return lessThan(r, e.data()); });
    return int(it - m_rooms.begin());
}

void RoomsListModel::watch(ChatRoom* room) {
    connect(room, &ChatRoom::roomIndexChanged, this, &RoomsListModel::refresh);
}

void RoomsListModel::setRooms(const QList<QSharedPointer<ChatRoom>>& rooms) {
    const int before = count();
    beginResetModel();
    // Rooms may outlive their place in this list; a connection left behind would keep calling
    // refresh(), and doubly so once the room is added again.
    for (const auto& r : std::as_const(m_rooms))
        disconnect(r.data(), nullptr, this, nullptr);
    m_rooms.clear();
    m_seq.clear();
    for (const auto& r : rooms) {
        if (!r || m_seq.contains(r.data()))
            continue;
        m_seq.insert(r.data(), m_nextSeq++);
        m_rooms.append(r);
        watch(r.data());
    }
    // Sorting inside the reset needs no row signals, as views read everything anew afterwards.
    std::stable_sort(m_rooms.begin(), m_rooms.end(),
                     [this](const auto& a, const auto& b) { return lessThan(a.data(), b.data()); });
    endResetModel();
    if (count() != before)
        emit countChanged();
}

bool RoomsListModel::add(const QSharedPointer<ChatRoom>& room) {
    if (!room || m_seq.contains(room.data()))
        return false;
    // Must precede upperBound(), whose comparison reads this number.
    m_seq.insert(room.data(), m_nextSeq++);
    const int at = upperBound(room.data());
    beginInsertRows({}, at, at);
    m_rooms.insert(at, room);
    endInsertRows();
    watch(room.data());
    emit countChanged();
    return true;
}

bool RoomsListModel::remove(const ChatRoom* room) {
    const qsizetype row =
        std::find_if(m_rooms.begin(), m_rooms.end(), [room](const auto& r) { return r.data() == room; }) -
        m_rooms.begin();
    // A room that is not found leaves the search at the end, so the row equals the size.
    if (row >= m_rooms.size())
        return false;
    beginRemoveRows({}, int(row), int(row));
    // Keeps the room alive until it is disconnected below, even if the list held the last
    // reference.
    const auto held = m_rooms.takeAt(row);
    m_seq.remove(room);
    endRemoveRows();
    disconnect(held.data(), nullptr, this, nullptr);
    emit countChanged();
    return true;
}

void RoomsListModel::refresh() {
    // Rooms are few: place each row by selection, one row move per room out of place.
    for (int target = 0; target < m_rooms.size(); ++target) {
        // Rows above target are already final. With indexes 1, 4, 2, target 1 picks row 2 and
        // moves it up, giving 1, 2, 4.
        int best = target;
        for (int i = target + 1; i < m_rooms.size(); ++i)
            if (lessThan(m_rooms.at(i).data(), m_rooms.at(best).data()))
                best = i;
        if (best == target)
            continue;
        // The destination is the row to insert before; since rooms only move up here, it equals
        // the final row that move() takes.
        beginMoveRows({}, best, best, {}, target);
        m_rooms.move(best, target);
        endMoveRows();
    }
}

} // namespace brivo
