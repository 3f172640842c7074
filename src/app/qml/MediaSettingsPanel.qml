pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtMultimedia
import Brivo

// The device settings panel: camera and microphone, a live preview, the two levels, save or cancel.
Pane {
    id: root
    property ChatViewMediaControls media
    objectName: "mediaSettingsPanel"

    ColumnLayout {
        anchors.fill: parent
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
        Label { text: qsTr("Speaker level"); color: Theme.textMuted }
        Slider {
            objectName: "HSspeakerLevel"
            Layout.fillWidth: true
            from: 0; to: 10; stepSize: 1; snapMode: Slider.SnapAlways
            value: root.media?.speakerLevel
            onMoved: if (root.media) root.media.speakerLevel = value
        }
        Label { text: qsTr("Microphone level"); color: Theme.textMuted }
        Slider {
            objectName: "HSmicrophoneLevel"
            Layout.fillWidth: true
            from: 0; to: 10; stepSize: 1; snapMode: Slider.SnapAlways
            value: root.media?.micLevel
            onMoved: if (root.media) root.media.micLevel = value
        }
        RowLayout {
            Button { objectName: "mediaSave"; text: qsTr("Save"); onClicked: root.media?.save() }
            Button { objectName: "mediaCancel"; text: qsTr("Cancel"); onClicked: root.media?.cancel() }
        }
        Item { Layout.fillHeight: true }
    }
}
