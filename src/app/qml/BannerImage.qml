import QtQuick
import Brivo

// The site's banner from the appearance template; the product name while there is none.
Item {
    id: root
    property string source: ""
    implicitHeight: 56
    Image {
        id: image
        anchors.fill: parent
        source: root.source
        fillMode: Image.PreserveAspectFit
        horizontalAlignment: Image.AlignLeft
        visible: status === Image.Ready
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        visible: image.status !== Image.Ready
        text: qsTr("Brivo")
        font.pixelSize: Theme.fontBanner
        font.bold: true
        color: Theme.brand
    }
}
