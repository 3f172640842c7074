import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Brivo

// A button that opens a file chooser with one filter and hands on the address of the file
// chosen: the platform's chooser on a wide window, a list made for phones on a narrow one (Qt's
// own chooser, where the platform has none, lays the size and the date of a file over each other
// at that width).
Button {
    id: root
    property string filterName: qsTr("Supported files")
    // Space-separated, such as "*.png *.jpg".
    property string patterns
    readonly property alias dialog: chooser
    readonly property alias phoneDialog: phoneChooser
    signal chosen(url file)

    onClicked: {
        if (root.Window.width < Theme.wideLayoutWidth) {
            if (String(chooser.currentFolder) !== "")
                phoneChooser.folder = chooser.currentFolder
            phoneChooser.open()
        } else {
            chooser.open()
        }
    }

    FileDialog {
        id: chooser
        objectName: "fileChooser"
        title: root.text
        fileMode: FileDialog.OpenFile
        nameFilters: [root.filterName + " (" + root.patterns + ")"]
        onAccepted: root.chosen(chooser.selectedFile)
    }
    FileChooser {
        id: phoneChooser
        title: root.text
        nameFilters: root.patterns.split(" ")
        onChosen: (file) => root.chosen(file)
    }
}
