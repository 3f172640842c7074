#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSharedPointer>

namespace brivo {

class ChatRoom;

/// The rooms known to the client, kept sorted by the rooms' index ascending (rooms of equal
/// index in the order they arrived). A room whose index changes moves by one row move.
class RoomsListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Roles {
        ChatRoomRole = Qt::UserRole + 1, ///< the ChatRoom (QObject*, C++-owned)
        RoomIdRole,
        NameRole, ///< also Qt::DisplayRole
    };
    Q_ENUM(Roles)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rooms.size()); }
    QSharedPointer<ChatRoom> at(int row) const { return m_rooms.value(row); }
    /// The id of the room in the row, 0 when none.
    qint32 idAt(int row) const;
    const QList<QSharedPointer<ChatRoom>>& rooms() const { return m_rooms; }
    bool contains(const ChatRoom* room) const { return m_seq.contains(room); }
    /// The first room of that id, or null.
    QSharedPointer<ChatRoom> findById(qint32 id) const;

    /// Replaces every room (one model reset).
    void setRooms(const QList<QSharedPointer<ChatRoom>>& rooms);
    /// Inserts at the sorted row; false for null or a room already held.
    bool add(const QSharedPointer<ChatRoom>& room);
    bool remove(const ChatRoom* room);
    /// Moves rooms whose index changed to their rows.
    void refresh();

signals:
    void countChanged();

private:
    bool lessThan(const ChatRoom* a, const ChatRoom* b) const;
    int upperBound(const ChatRoom* room) const;
    void watch(ChatRoom* room);

    QList<QSharedPointer<ChatRoom>> m_rooms;
    QHash<const ChatRoom*, quint64> m_seq;
    quint64 m_nextSeq = 0;
};

} // namespace brivo
