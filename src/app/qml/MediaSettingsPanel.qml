pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtMultimedia
import Brivo

// The device settings panel: camera and microphone, a live preview, the microphone's meter and
// processing switches, the output's meter and level, save or cancel. It scrolls on short screens.
Pane {
    id: root
    property ChatViewMediaControls media
    objectName: "mediaSettingsPanel"
    Binding {
        target: root.media?.audio ?? null
        property: "active"
        value: true
        when: root.visible
        restoreMode: Binding.RestoreValue
    }

    ScrollView {
        id: scroller
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: buttons.top
        anchors.bottomMargin: Theme.spacing
        contentWidth: availableWidth
        clip: true
        ColumnLayout {
            width: scroller.availableWidth
            spacing: Theme.spacing
            Label { text: qsTr("Camera"); color: Theme.textMuted }
            ComboBox {
                objectName: "selectedCamera"
                Layout.fillWidth: true
                model: root.media?.availableCameras
                currentIndex: root.media?.selectedCamIndex
                onActivated: index => root.media?.selectCamera(index)
            }
            VideoOutput {
                id: preview
                objectName: "videoView"
                Layout.preferredWidth: 160
                Layout.preferredHeight: 120
                onVisibleChanged: if (visible && root.media.previewView) root.media.previewView.videoSink = preview.videoSink
            }
            Connections {
                target: root.media
                function onPreviewChanged() {
                    if (root.media.previewView)
                        root.media.previewView.videoSink = preview.videoSink
                }
            }
            Label { text: qsTr("Microphone"); color: Theme.textMuted }
            ComboBox {
                objectName: "microphone"
                Layout.fillWidth: true
                model: root.media?.availableMics
                currentIndex: root.media?.selectedMicIndex
                onActivated: index => root.media?.selectMicrophone(index)
            }
            Label { text: qsTr("Microphone input"); color: Theme.textMuted }
            ProgressBar {
                objectName: "micLevelMeter"
                Layout.fillWidth: true
                from: 0; to: 1
                value: root.media?.audio?.micLevel ?? 0
                Accessible.name: qsTr("Microphone level")
            }
            Label {
                objectName: "speakingMark"
                text: root.media?.audio?.speaking ? qsTr("Speaking") : " "
                color: Theme.accent
            }
            GridLayout {
                columns: 2
                CheckBox {
                    objectName: "CBechoCancellation"
                    text: qsTr("Echo cancellation")
                    checked: root.media?.audio?.echoCancellation ?? false
                    onToggled: if (root.media) root.media.audio.echoCancellation = checked
                }
                CheckBox {
                    objectName: "CBnoiseSuppression"
                    text: qsTr("Noise suppression")
                    checked: root.media?.audio?.noiseSuppression ?? false
                    onToggled: if (root.media) root.media.audio.noiseSuppression = checked
                }
                CheckBox {
                    objectName: "CBautomaticGain"
                    text: qsTr("Automatic gain")
                    checked: root.media?.audio?.automaticGain ?? false
                    onToggled: if (root.media) root.media.audio.automaticGain = checked
                }
                CheckBox {
                    objectName: "CBvoiceActivity"
                    text: qsTr("Show when I speak")
                    checked: root.media?.audio?.voiceActivity ?? false
                    onToggled: if (root.media) root.media.audio.voiceActivity = checked
                }
            }
            Label { text: qsTr("Speaker level"); color: Theme.textMuted }
            Slider {
                objectName: "HSspeakerLevel"
                Layout.fillWidth: true
                from: 0; to: 10; stepSize: 1; snapMode: Slider.SnapAlways
                value: root.media?.speakerLevel
                onMoved: if (root.media) root.media.speakerLevel = value
            }
            Label { text: qsTr("Output"); color: Theme.textMuted }
            ProgressBar {
                objectName: "outputLevelMeter"
                Layout.fillWidth: true
                from: 0; to: 1
                value: root.media?.audio?.outputLevel ?? 0
                Accessible.name: qsTr("Output level")
            }
            Label {
                objectName: "audioNotice"
                Layout.fillWidth: true
                visible: text !== ""
                wrapMode: Text.WordWrap
                color: Theme.error
                text: root.media?.audio?.notice ?? ""
            }
            Label { text: qsTr("Microphone level"); color: Theme.textMuted }
            Slider {
                objectName: "HSmicrophoneLevel"
                Layout.fillWidth: true
                from: 0; to: 10; stepSize: 1; snapMode: Slider.SnapAlways
                value: root.media?.micLevel
                onMoved: if (root.media) root.media.micLevel = value
            }
        }
    }
    // Save and cancel stay in reach however far the settings scroll.
    RowLayout {
        id: buttons
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        Button { objectName: "mediaSave"; text: qsTr("Save"); onClicked: root.media?.save() }
        Button { objectName: "mediaCancel"; text: qsTr("Cancel"); onClicked: root.media?.cancel() }
    }
}
