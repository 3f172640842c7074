#pragma once

#include <QAbstractItemModel>
#include <QObject>
#include <QPointer>

namespace brivo {

/// The rooms list: a tap switches rooms; the form asks the server for a new room.
/// States "rooms" and "create".
class RoomsView : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString currentState READ currentState NOTIFY currentStateChanged)
    Q_PROPERTY(QAbstractItemModel* listRooms READ listRooms NOTIFY listRoomsChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE setSelectedIndex NOTIFY selectedIndexChanged)
    Q_PROPERTY(QString TIroomName READ roomName WRITE setRoomName NOTIFY formChanged)
    Q_PROPERTY(QString TImaxUsers READ maxUsers WRITE setMaxUsers NOTIFY formChanged)
    Q_PROPERTY(bool canCreateRoom READ canCreateRoom NOTIFY canCreateRoomChanged)
    Q_PROPERTY(QString refusal READ refusal NOTIFY refusalChanged)
public:
    explicit RoomsView(QObject* parent = nullptr);

    QString title() const { return QStringLiteral("Rooms"); }
    QString currentState() const { return m_state; }
    QAbstractItemModel* listRooms() const { return m_model; }
    int selectedIndex() const { return m_selected; }
    /// A tap on a row asks to switch into its room; the selection stays on the room the server
    /// put the user in (it moves when the switch is accepted). The current row does nothing.
    void setSelectedIndex(int index);
    /// Why the last tapped room was not entered, in words; empty after an accepted switch.
    QString refusal() const { return m_refusal; }
    QString roomName() const { return m_name; }
    void setRoomName(const QString& name);
    QString maxUsers() const { return m_max; }
    void setMaxUsers(const QString& max);
    /// Offered to users whose group may create rooms.
    bool canCreateRoom() const;

    Q_INVOKABLE void createRoomButton();
    Q_INVOKABLE void create();
    Q_INVOKABLE void cancel();

signals:
    void currentStateChanged();
    void listRoomsChanged();
    void selectedIndexChanged();
    void formChanged();
    void canCreateRoomChanged();
    void refusalChanged();
    /// The current room changed (the home screen shows its first settings tab again).
    void roomSwitched();

private:
    void resetForm();
    void followCurrentRoom();
    void setRefusal(const QString& why);
    void setState(const QString& state);

    QString m_state = QStringLiteral("rooms");
    QPointer<QAbstractItemModel> m_model;
    int m_selected = -1;
    QString m_refusal;
    QString m_name;
    QString m_max = QStringLiteral("100");
};

} // namespace brivo
