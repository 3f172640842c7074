#pragma once

#include <QAbstractItemModel>
#include <QObject>
#include <QPointer>
#include <array>

namespace brivo {

class ChatRoom;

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
    Q_PROPERTY(QString passwordRoomName READ passwordRoomName NOTIFY passwordPromptChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY passwordPromptChanged)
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
    /// The room whose password is asked for, by name; empty while no password is asked.
    QString passwordRoomName() const;
    /// Why the password typed last did not open the room, in words.
    QString passwordError() const { return m_passwordError; }
    /// The password prompt's "Enter": asks the server with the typed password.
    Q_INVOKABLE void enterPassword(const QString& password);
    Q_INVOKABLE void cancelPassword();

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
    void passwordPromptChanged();
    /// The current room changed (the home screen shows its first settings tab again).
    void roomSwitched();

private:
    void resetForm();
    void followCurrentRoom();
    void setRefusal(const QString& why);
    static bool isFull(const ChatRoom& room);
    void onSwitchRefused(qint32 roomId, const QString& why);
    void askPassword(qint32 roomId, const QString& error);
    void setState(const QString& state);

    QString m_state = QStringLiteral("rooms");
    QPointer<QAbstractItemModel> m_model;
    int m_selected = -1;
    QString m_refusal;
    std::array<QMetaObject::Connection, 2> m_fullWatch; ///< while the refusal says a room is full
    qint32 m_passwordRoom = 0;                          ///< the room whose password is asked; 0: none
    QString m_passwordError;
    QString m_name;
    QString m_max = QStringLiteral("100");
};

} // namespace brivo
