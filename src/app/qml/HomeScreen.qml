import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brivo

// The home screen: header, the conversation-and-lists container above, the rooms-and-settings
// container below; a private chat page in "privateChat".
Item {
    id: root
    property Home home

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            objectName: "header"
            Layout.fillWidth: true
            Layout.preferredHeight: 56
            color: "#ffffff"
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 4
                BannerImage {
                    objectName: "imageBanner"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    source: root.home ? root.home.imageBannerSource : ""
                }
                Button {
                    objectName: "btnLogout"
                    text: "Log out"
                    flat: true
                    onClicked: root.home.logout()
                }
            }
        }

        // "normal": two tab containers.
        ColumnLayout {
            objectName: "normalState"
            visible: root.home && root.home.currentState === "normal"
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            TabBar {
                id: topTabs
                objectName: "chatAndListsTabs"
                Layout.fillWidth: true
                TabButton { objectName: "tabChat"; text: "Chat" }
                TabButton { objectName: "tabUsersOnline"; text: "Users" }
                TabButton { objectName: "tabBuddies"; text: "Buddies" }
                TabButton { objectName: "tabBlocked"; text: "Blocked" }
                TabButton { objectName: "tabAvatars"; text: "Avatars" }
            }
            StackLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                currentIndex: topTabs.currentIndex
                ChatScreen {
                    objectName: "chat"
                    chatView: root.home ? root.home.chat : null
                    active: topTabs.currentIndex === 0 && root.visible
                }
                UserListPane { objectName: "userListView"; screen: root.home ? root.home.userListView : null }
                UserListPane { objectName: "buddyListView"; screen: root.home ? root.home.buddyListView : null }
                UserListPane { objectName: "blockListView"; screen: root.home ? root.home.blockListView : null }
                AvatarsScreen { objectName: "avatarsView"; view: root.home ? root.home.avatarsView : null }
            }

            TabBar {
                id: bottomTabs
                objectName: "settingsSelector"
                Layout.fillWidth: true
                currentIndex: root.home ? root.home.settingsSelectorIndex : 0
                onCurrentIndexChanged: if (root.home) root.home.settingsSelectorIndex = currentIndex
                TabButton { objectName: "tabRooms"; text: "Rooms" }
                TabButton { objectName: "tabSettings"; text: root.home ? root.home.settingsTitle : "Settings" }
            }
            StackLayout {
                Layout.fillWidth: true
                Layout.fillHeight: false
                Layout.preferredHeight: 170
                currentIndex: bottomTabs.currentIndex
                RoomsScreen { objectName: "roomsView"; view: root.home ? root.home.roomsView : null }
                Pane {
                    objectName: "settingsView"
                    Label {
                        anchors.centerIn: parent
                        text: "Settings"
                        color: "#4a5568"
                    }
                }
            }
        }

        // "privateChat": the private chat container with the hosted view.
        PrivateChatScreen {
            objectName: "privateChatNav"
            visible: root.home && root.home.currentState === "privateChat"
            Layout.fillWidth: true
            Layout.fillHeight: true
            view: root.home ? root.home.privateNavigator : null
        }
    }
}
