#pragma once

#include "views/settings/SettingsScreen.h"

#include <QObject>
#include <QVariantList>

namespace brivo {

/// The settings rooms screen ("Rooms"): the site's rooms, the edit form of the selected one
/// ("normal") and the new-room form in its place ("newRoom"); deleting and the default room.
class SettingsRoomsView : public brivo::SettingsScreen { // qualified for the QML type registrar
    Q_OBJECT
    Q_PROPERTY(QString currentState READ currentState NOTIFY currentStateChanged)
    /// [{id, name}] in list order.
    Q_PROPERTY(QVariantList rooms READ rooms NOTIFY roomsChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE setSelectedIndex NOTIFY formChanged)
    Q_PROPERTY(QString TIname MEMBER m_name NOTIFY formChanged)
    Q_PROPERTY(QString TImaxUsers MEMBER m_maxUsers NOTIFY formChanged)
    Q_PROPERTY(QString TIorder MEMBER m_order NOTIFY formChanged)
    Q_PROPERTY(QString TIpassword MEMBER m_password NOTIFY formChanged)
    Q_PROPERTY(QString TIroomDescr MEMBER m_description NOTIFY formChanged)
    Q_PROPERTY(QString TAwelcome MEMBER m_welcome NOTIFY formChanged)
    Q_PROPERTY(QString TIroomName MEMBER m_newName NOTIFY newRoomChanged)
    Q_PROPERTY(QString TImaxUsersNew MEMBER m_newMaxUsers NOTIFY newRoomChanged)
public:
    /// Shown in the password field of a room that has one; sent back, it keeps the password.
    static constexpr const char* PASSWORD_MASK = "********";

    explicit SettingsRoomsView(QObject* parent = nullptr);

    QString currentState() const { return m_state; }
    QVariantList rooms() const;
    int selectedIndex() const { return m_selected; }
    /// Fills the edit form from that room.
    void setSelectedIndex(int index);

    /// "normal" to "newRoom"; the edit form keeps its fields.
    /// Opened: the room chosen before, else the first, with its fields filled.
    void show();
    Q_INVOKABLE void newRoomButton();
    /// "newRoom": creates the room, back to "normal".
    Q_INVOKABLE void createRoom();
    /// "newRoom": back to "normal".
    Q_INVOKABLE void cancelNewRoom();
    Q_INVOKABLE void save();
    Q_INVOKABLE void deleteSelected();
    Q_INVOKABLE void makeDefault();

    void setEditFields(const QString& name, const QString& maxUsers, const QString& order,
                       const QString& password, const QString& description, const QString& welcome);
    QString editName() const { return m_name; }

signals:
    void currentStateChanged();
    void roomsChanged();
    void formChanged();
    void newRoomChanged();

private:
    void setState(const QString& state);
    qint32 selectedId() const;

    QString m_state = QStringLiteral("normal");
    int m_selected = -1;
    QString m_name, m_maxUsers, m_order, m_password, m_description, m_welcome;
    QString m_newName, m_newMaxUsers = QStringLiteral("50");
};

} // namespace brivo
