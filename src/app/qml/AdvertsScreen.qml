pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brivo

// Adverts: the common settings and the list ("adverts"), or the new-advert form ("create").
ColumnLayout {
    id: root
    property AdvertsView view
    spacing: Theme.spacingSmall

    ColumnLayout {
        objectName: "advertsState"
        visible: root.view && root.view.currentState === "adverts"
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.margins: Theme.spacing
        OptionCheck { objectName: "CBads"; form: root.view; key: "adverts_enabled"; text: qsTr("Show adverts") }
        OptionText {
            objectName: "TIchangeTime"; form: root.view; key: "adverts_change_seconds"; numeric: true
            label: qsTr("Seconds before the shown advert changes"); Layout.fillWidth: true
        }
        ListView {
            objectName: "listAdverts"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: root.view ? root.view.adverts : []
            delegate: ItemDelegate {
                id: advert
                required property var modelData
                required property int index
                width: ListView.view.width
                height: Theme.rowHeight
                text: advert.modelData.text
                Button {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    flat: true
                    text: qsTr("Remove")
                    onClicked: root.view.removeAdvert(advert.index)
                }
            }
        }
        RowLayout {
            Button { objectName: "BsaveCommon"; text: qsTr("Save"); highlighted: true; onClicked: root.view.save() }
            Button { objectName: "btnNewAdvert"; text: qsTr("New advert"); onClicked: root.view.createButton() }
            Label { text: root.view ? root.view.status : ""; color: Theme.text; Layout.fillWidth: true; wrapMode: Text.Wrap }
        }
    }

    ColumnLayout {
        objectName: "createState"
        visible: root.view && root.view.currentState === "create"
        Layout.fillWidth: true
        Layout.margins: Theme.spacing
        TextField { objectName: "TIadvertText"; Layout.fillWidth: true; placeholderText: qsTr("Advert text"); text: root.view ? root.view.newText : ""; onTextEdited: root.view.newText = text }
        TextField { objectName: "TIadvertLink"; Layout.fillWidth: true; placeholderText: qsTr("Link (https://…)"); text: root.view ? root.view.newLink : ""; onTextEdited: root.view.newLink = text }
        RowLayout {
            Button { objectName: "btnCreateAdvert"; text: qsTr("Add"); highlighted: true; onClicked: root.view.confirmCreate() }
            Button { objectName: "btnCancelAdvert"; text: qsTr("Cancel"); flat: true; onClicked: root.view.cancelCreate() }
        }
        Label { text: root.view ? root.view.status : ""; color: Theme.text; Layout.fillWidth: true; wrapMode: Text.Wrap }
        Item { Layout.fillHeight: true }
    }
}
