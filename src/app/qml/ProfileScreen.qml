pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brivo

// The profile editor: personal details, the avatar (none, uploaded, predefined or a recorded
// video), status and a predefined phrase; an error box in place of the form when something fails.
ScrollView {
    id: root
    property ProfileView view
    clip: true
    contentWidth: availableWidth

    function indexIn(list, value) {
        for (let i = 0; i < list.length; ++i)
            if (list[i] === value)
                return i
        return -1
    }

    ColumnLayout {
        x: Theme.margin
        width: root.availableWidth - 2 * Theme.margin
        spacing: Theme.spacingSmall

        ColumnLayout {
            objectName: "errorBox"
            visible: root.view && root.view.currentState === "error"
            Label { text: root.view ? root.view.errorMessage : ""; color: Theme.error; wrapMode: Text.Wrap; Layout.fillWidth: true }
            Button { text: qsTr("OK"); onClicked: root.view.closeError() }
        }

        ColumnLayout {
            objectName: "profileForm"
            visible: root.view && root.view.currentState !== "error"
            Layout.fillWidth: true
            RowLayout {
                RadioButton { objectName: "maleInfoRadioButton"; text: qsTr("Male"); checked: root.view && root.view.gender === 1; onClicked: root.view.gender = 1 }
                RadioButton { objectName: "femaleInfoRadioButton"; text: qsTr("Female"); checked: root.view && root.view.gender === -1; onClicked: root.view.gender = -1 }
            }
            ComboBox {
                objectName: "countryInfoComboBox"
                Layout.fillWidth: true
                model: root.view ? root.view.countries : []
                currentIndex: root.view ? root.indexIn(root.view.countries, root.view.country) : -1
                displayText: currentIndex < 0 ? qsTr("Country") : currentText
                onActivated: index => root.view.country = root.view.countries[index]
            }
            TextField { objectName: "cityInfoTextinput"; Layout.fillWidth: true; placeholderText: qsTr("City"); text: root.view ? root.view.city : ""; onTextEdited: root.view.city = text }
            ComboBox {
                objectName: "maritalStatusInfoComboBox"
                Layout.fillWidth: true
                model: root.view ? root.view.maritalStatuses : []
                currentIndex: root.view ? root.indexIn(root.view.maritalStatuses, root.view.maritalStatus) : -1
                displayText: currentIndex < 0 ? qsTr("Marital status") : currentText
                onActivated: index => root.view.maritalStatus = root.view.maritalStatuses[index]
            }
            ComboBox {
                objectName: "yearOfBirthInfoComboBox"
                Layout.fillWidth: true
                model: root.view ? root.view.years : []
                currentIndex: root.view ? root.indexIn(root.view.years, root.view.yearBirth) : -1
                displayText: currentIndex < 0 ? qsTr("Year of birth") : currentText
                onActivated: index => root.view.yearBirth = root.view.years[index]
            }
            TextArea {
                objectName: "aboutInfoTextInput"
                Layout.fillWidth: true
                Layout.preferredHeight: 72
                wrapMode: TextEdit.Wrap
                placeholderText: qsTr("About me")
                text: root.view ? root.view.aboutMe : ""
                onTextChanged: if (activeFocus) root.view.aboutMe = text
            }

            Label { text: qsTr("Avatar"); font.bold: true; color: Theme.text; Layout.topMargin: Theme.spacing }
            RowLayout {
                Image {
                    objectName: "avatarImage"
                    Layout.preferredWidth: 96
                    Layout.preferredHeight: 96
                    fillMode: Image.PreserveAspectFit
                    source: root.view && root.view.preview !== "" && !root.view.preview.includes(".flv") ? root.view.preview : ""
                }
                ColumnLayout {
                    RadioButton { objectName: "noPictureCheckbox"; text: qsTr("No picture"); checked: root.view && root.view.avatarKind === 1; onClicked: root.view.avatarKind = 1 }
                    RadioButton { objectName: "radioButtonUploadPicture"; text: qsTr("Uploaded picture"); checked: root.view && root.view.avatarKind === 2; onClicked: root.view.avatarKind = 2 }
                    RadioButton { objectName: "radioButtonSelectExisting"; text: qsTr("Predefined avatar"); checked: root.view && root.view.avatarKind === 3; onClicked: root.view.avatarKind = 3 }
                    RadioButton { objectName: "radioButtonRecordVideo"; text: qsTr("Recorded video"); enabled: root.view && root.view.recordingEnabled; checked: root.view && root.view.avatarKind === 4; onClicked: root.view.avatarKind = 4 }
                }
            }
            FileChooserButton {
                objectName: "selectFileButton"
                text: qsTr("Upload a picture or video…")
                patterns: "*.jpg *.jpeg *.png *.gif *.flv"
                onChosen: file => root.view.uploadFile(file.toString())
            }
            ProgressBar {
                objectName: "uploadProgress"
                visible: root.view && root.view.uploadProgress >= 0
                Layout.fillWidth: true
                value: root.view ? Math.max(0, root.view.uploadProgress) : 0
            }
            Flow {
                objectName: "listPredefinedAvatars"
                Layout.fillWidth: true
                spacing: Theme.spacingSmall
                Repeater {
                    model: root.view ? root.view.predefinedAvatars : []
                    delegate: Image {
                        id: avatar
                        required property var modelData
                        required property int index
                        width: 48
                        height: 48
                        fillMode: Image.PreserveAspectFit
                        source: avatar.modelData.url
                        MouseArea { anchors.fill: parent; onClicked: root.view.choosePredefined(avatar.index) }
                    }
                }
            }
            RowLayout {
                visible: root.view && root.view.recordingEnabled
                Button { objectName: "buttonStartRecordVideo"; text: qsTr("Record"); enabled: root.view && !root.view.recording; onClicked: root.view.startRecording() }
                Button { objectName: "buttonStopRecordVideo"; text: qsTr("Stop"); enabled: root.view && root.view.recording; onClicked: root.view.stopRecording() }
                Label { objectName: "countdown"; text: root.view ? root.view.countdownText : ""; color: Theme.text }
            }

            Label { text: qsTr("Status and phrases"); font.bold: true; color: Theme.text; Layout.topMargin: Theme.spacing }
            ComboBox { objectName: "status"; Layout.fillWidth: true; model: root.view ? root.view.statuses : []; onActivated: index => root.view.chooseStatus(root.view.statuses[index]) }
            ComboBox { objectName: "predef"; Layout.fillWidth: true; model: root.view ? root.view.phrases : []; onActivated: index => root.view.choosePhrase(root.view.phrases[index]) }
            RowLayout {
                Layout.topMargin: Theme.spacing
                Layout.bottomMargin: Theme.margin
                Button { objectName: "btnSaveProfile"; text: qsTr("Save"); highlighted: true; onClicked: root.view.save() }
                Label { text: root.view ? root.view.status : ""; color: Theme.text }
            }
        }
    }
}
