import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs

// A button that opens the platform's file chooser (Qt's own where the platform has none) with
// one filter, and hands on the address of the file chosen.
Button {
    id: root
    property string filterName: qsTr("Supported files")
    // Space-separated, such as "*.png *.jpg".
    property string patterns
    readonly property alias dialog: chooser
    signal chosen(url file)

    onClicked: chooser.open()

    FileDialog {
        id: chooser
        objectName: "fileChooser"
        title: root.text
        fileMode: FileDialog.OpenFile
        nameFilters: [root.filterName + " (" + root.patterns + ")"]
        onAccepted: root.chosen(chooser.selectedFile)
    }
}
