import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brivo

// The home screen: header, the conversation-and-lists container, the rooms-and-settings
// container beside it on wide windows or in a drawer on narrow ones; a private chat page in
// "privateChat".
Item {
    id: root
    property Home home
    // Height kept free at the bottom for the on-screen keyboard.
    property real keyboardHeight: 0
    readonly property bool wide: width >= Theme.wideLayoutWidth
    property bool roomsOpen: false
    // Little height left (a landscape phone with its keyboard up): the header gives way to the
    // conversation.
    readonly property bool compact: height - keyboardHeight < Theme.compactHeight

    onWideChanged: roomsOpen = false

    ColumnLayout {
        anchors.fill: parent
        anchors.bottomMargin: root.keyboardHeight
        spacing: 0

        Rectangle {
            objectName: "header"
            visible: !root.compact
            Layout.fillWidth: true
            Layout.preferredHeight: Theme.headerHeight
            color: Theme.surface
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: Theme.margin
                anchors.rightMargin: Theme.spacingSmall
                BannerImage {
                    objectName: "imageBanner"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    source: root.home ? root.home.imageBannerSource : ""
                }
                Button {
                    objectName: "btnRooms"
                    visible: !root.wide && root.home && root.home.currentState === "normal"
                    Layout.preferredHeight: Theme.touchTarget
                    flat: true
                    text: qsTr("Rooms")
                    Accessible.name: qsTr("Show the rooms")
                    onClicked: root.roomsOpen = true
                }
                // Unread private messages; a tap opens the latest writer's conversation.
                Button {
                    objectName: "privateBadge"
                    visible: root.home !== null && root.home.unreadPrivate > 0
                    Layout.preferredHeight: Theme.touchTarget
                    flat: true
                    text: "\u2709 " + (root.home ? root.home.unreadPrivate : 0)
                    Accessible.name: root.home ? root.home.privateNotice : ""
                    ToolTip.visible: hovered
                    ToolTip.text: Accessible.name
                    onClicked: root.home.openUnreadPrivate()
                }
                Button {
                    objectName: "btnLogout"
                    Layout.preferredHeight: Theme.touchTarget
                    text: qsTr("Log out")
                    Accessible.name: text
                    flat: true
                    onClicked: root.home.logout()
                }
            }
        }

        // While the connection is down: what the client is doing about it.
        Rectangle {
            id: bannerBar
            objectName: "connectionBanner"
            readonly property ConnectionBanner banner: root.home ? root.home.connectionBanner : null
            visible: banner !== null && banner.shown
            Layout.fillWidth: true
            Layout.preferredHeight: Theme.touchTarget
            color: Theme.warningSurface
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: Theme.margin
                anchors.rightMargin: Theme.spacingSmall
                Label {
                    objectName: "connectionBannerText"
                    Layout.fillWidth: true
                    text: bannerBar.banner ? bannerBar.banner.text : ""
                    color: Theme.warning
                    elide: Text.ElideRight
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: text
                }
                Button {
                    objectName: "btnRetryNow"
                    visible: bannerBar.banner !== null && bannerBar.banner.canRetry
                    Layout.preferredHeight: Theme.touchTarget
                    flat: true
                    text: qsTr("Retry now")
                    Accessible.name: text
                    onClicked: bannerBar.banner.retryNow()
                }
            }
        }

        // A private message arrived: who wrote, and the way to the conversation.
        Rectangle {
            objectName: "privateNotice"
            visible: root.home !== null && root.home.unreadPrivate > 0
            Layout.fillWidth: true
            Layout.preferredHeight: Theme.touchTarget
            color: Theme.noticeSurface
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: Theme.margin
                anchors.rightMargin: Theme.spacingSmall
                Label {
                    objectName: "privateNoticeText"
                    Layout.fillWidth: true
                    text: root.home ? root.home.privateNotice : ""
                    color: Theme.noticeText
                    elide: Text.ElideRight
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: text
                }
                Button {
                    objectName: "btnOpenPrivate"
                    Layout.preferredHeight: Theme.touchTarget
                    flat: true
                    text: qsTr("Open")
                    Accessible.name: qsTr("Open the private chat")
                    onClicked: root.home.openUnreadPrivate()
                }
            }
            TapHandler { onTapped: root.home.openUnreadPrivate() }
        }

        // "normal": the conversation and lists, with the rooms beside them on wide windows.
        // Anchored, not a row layout: every size, reached by resizing or at start, gives the
        // same places.
        Item {
            objectName: "normalState"
            visible: root.home && root.home.currentState === "normal"
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                anchors.right: root.wide ? sideDivider.left : parent.right
                spacing: 0
                TabBar {
                    id: topTabs
                    objectName: "chatAndListsTabs"
                    Layout.fillWidth: true
                    background: SkinGradient { fill: Theme.tabPanelFill }
                    AppTabButton { objectName: "tabChat"; text: qsTr("Chat") }
                    AppTabButton { objectName: "tabUsersOnline"; text: qsTr("Users") }
                    AppTabButton { objectName: "tabBuddies"; text: qsTr("Buddies") }
                    AppTabButton { objectName: "tabBlocked"; text: qsTr("Blocked") }
                    AppTabButton { objectName: "tabAvatars"; text: qsTr("Avatars") }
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
            }

            Rectangle {
                id: sideDivider
                visible: root.wide
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                anchors.right: sideSlot.left
                width: 1
                color: Theme.border
            }
            Item {
                id: sideSlot
                objectName: "roomsSide"
                visible: root.wide
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                anchors.right: parent.right
                width: Theme.roomsPaneWidth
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

    // Webcams popped out of the room's webcam area, each in a window of its own over the
    // screens but under the rooms drawer; the others are tiles of the room screen (VideoTiles).
    FloatingVideos {
        objectName: "floatingVideos"
        anchors.fill: parent
    }

    // The narrow windows' drawer: a scrim that closes it, and the panel sliding in from the left.
    Rectangle {
        objectName: "roomsScrim"
        anchors.fill: parent
        color: Theme.scrim
        visible: !root.wide && root.roomsOpen
        MouseArea {
            anchors.fill: parent
            Accessible.name: qsTr("Close the rooms")
            onClicked: root.roomsOpen = false
        }
    }
    Rectangle {
        id: drawerPanel
        objectName: "roomsDrawer"
        visible: !root.wide && root.roomsOpen
        width: Math.min(root.width - Theme.touchTarget, Theme.roomsPaneWidth + 60)
        height: parent.height - root.keyboardHeight
        color: Theme.surface
    }

    // The rooms-and-settings container, placed beside the conversation or in the drawer.
    ColumnLayout {
        objectName: "roomsAndSettings"
        parent: root.wide ? sideSlot : drawerPanel
        anchors.fill: parent
        spacing: 0
        TabBar {
            id: bottomTabs
            objectName: "settingsSelector"
            Layout.fillWidth: true
            background: SkinGradient { fill: Theme.tabPanelFill }
            currentIndex: root.home ? root.home.settingsSelectorIndex : 0
            onCurrentIndexChanged: if (root.home) root.home.settingsSelectorIndex = currentIndex
            AppTabButton { objectName: "tabRooms"; text: qsTr("Rooms") }
            AppTabButton { objectName: "tabSettings"; text: root.home ? root.home.settingsTitle : qsTr("Settings") }
        }
        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: bottomTabs.currentIndex
            RoomsScreen {
                objectName: "roomsView"
                view: root.home ? root.home.roomsView : null
                onRoomChosen: root.roomsOpen = false
            }
            SettingsArea {
                objectName: "settingsView"
                tab: root.home ? root.home.settingsTab : null
            }
        }
    }
}
