pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt.labs.folderlistmodel
import Brivo

// A file chooser that fits a phone: one file a row, its name on one line and its size and date
// on the next, so that nothing lies over anything at any width. Folders first; a tap on one
// opens it, a tap on a file chooses it.
Popup {
    id: root
    objectName: "phoneFileChooser"
    property string title
    property var nameFilters: []
    property alias folder: files.folder
    signal chosen(url file)

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 400
    height: parent ? parent.height : 600
    modal: true
    padding: 0
    background: Rectangle { color: Theme.surface }

    FolderListModel {
        id: files
        showDirsFirst: true
        showDotAndDotDot: false
        nameFilters: root.nameFilters
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        Label {
            Layout.fillWidth: true
            Layout.margins: Theme.spacing
            text: root.title
            font.pixelSize: Theme.fontTitle
            font.bold: true
            elide: Text.ElideRight
            color: Theme.text
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: Theme.spacing
            Layout.rightMargin: Theme.spacing
            Button {
                objectName: "btnFolderUp"
                text: qsTr("Up")
                Layout.preferredHeight: Theme.touchTarget
                enabled: String(files.parentFolder) !== ""
                onClicked: files.folder = files.parentFolder
            }
            Label {
                objectName: "labelFolder"
                Layout.fillWidth: true
                text: decodeURIComponent(String(files.folder).replace(/^file:\/\//, ""))
                elide: Text.ElideLeft
                color: Theme.textMuted
            }
        }
        ListView {
            objectName: "fileList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: files
            delegate: ItemDelegate {
                id: row
                objectName: "fileRow"
                required property string fileName
                required property url fileUrl
                required property bool fileIsDir
                required property int fileSize
                required property date fileModified
                width: ListView.view.width
                height: Math.max(Theme.rowHeight, implicitContentHeight + topPadding + bottomPadding)
                Accessible.name: fileName
                onClicked: {
                    if (fileIsDir) {
                        files.folder = fileUrl
                    } else {
                        root.chosen(fileUrl)
                        root.close()
                    }
                }
                contentItem: ColumnLayout {
                    spacing: 0
                    Label {
                        objectName: "fileName"
                        Layout.fillWidth: true
                        text: row.fileIsDir ? row.fileName + "/" : row.fileName
                        elide: Text.ElideMiddle
                        color: Theme.text
                    }
                    Label {
                        objectName: "fileDetails"
                        Layout.fillWidth: true
                        visible: !row.fileIsDir
                        text: Qt.locale().formattedDataSize(row.fileSize) + " · "
                              + row.fileModified.toLocaleString(Qt.locale(), Locale.ShortFormat)
                        elide: Text.ElideRight
                        font.pixelSize: Theme.fontSmall
                        color: Theme.textMuted
                    }
                }
            }
        }
        Button {
            objectName: "btnFileChooserCancel"
            Layout.alignment: Qt.AlignRight
            Layout.margins: Theme.spacing
            Layout.preferredHeight: Theme.touchTarget
            text: qsTr("Cancel")
            flat: true
            onClicked: root.close()
        }
    }
}
