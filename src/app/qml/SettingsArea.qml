pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brivo

// The settings area: the menu of the screens the user's group may open, and the open screen
// with a back button above it (one screen at a time, as on a phone).
Pane {
    id: root
    property SettingsTab tab
    padding: 0
    background: Rectangle { color: Theme.surface }
    // Labels of check boxes and flat buttons read on the template's panels, light or dark.
    palette.windowText: Theme.text

    onVisibleChanged: if (visible && tab) tab.refresh()

    ListView {
        objectName: "settingsMenu"
        anchors.fill: parent
        visible: root.tab && root.tab.current === ""
        clip: true
        model: root.tab ? root.tab.screens : []
        delegate: ItemDelegate {
            id: entry
            required property var modelData
            objectName: "menu" + entry.modelData.name
            width: ListView.view.width
            height: 48
            contentItem: Label {
                text: entry.modelData.title
                color: Theme.text
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                color: entry.down ? Theme.selectedRow
                                  : entry.hovered ? Theme.listHover : "transparent"
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: Theme.border
                }
            }
            onClicked: root.tab.open(entry.modelData.name)
        }
        ScrollBar.vertical: ScrollBar {}
    }

    ColumnLayout {
        objectName: "settingsPage"
        anchors.fill: parent
        spacing: 0
        visible: root.tab && root.tab.current !== ""

        SkinGradient {
            Layout.fillWidth: true
            Layout.preferredHeight: 48
            fill: Theme.windowFill
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 4
                anchors.rightMargin: 12
                Button {
                    objectName: "btnSettingsBack"
                    text: qsTr("‹ Back")
                    flat: true
                    Layout.preferredHeight: 48
                    onClicked: root.tab.back()
                }
                Label {
                    objectName: "settingsTitle"
                    Layout.fillWidth: true
                    text: root.tab ? root.tab.currentTitle : ""
                    font.bold: true
                    font.pixelSize: 16
                    color: Theme.text
                    elide: Text.ElideRight
                }
            }
        }

        // Every screen of the tab's table, drawn by the QML file its row names; the open one shows.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            // A screen's widest control must not push the area past a phone's drawer.
            Layout.minimumWidth: 0
            Repeater {
                model: root.tab ? root.tab.pages : []
                delegate: Loader {
                    id: page
                    required property var modelData
                    objectName: "page" + page.modelData.name
                    anchors.fill: parent
                    visible: root.tab !== null && root.tab.current === page.modelData.name
                    Component.onCompleted: page.setSource(page.modelData.component + ".qml",
                                                          { view: page.modelData.view })
                }
            }
        }
    }
}
