pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Brivo

// The webcam area: the local user's switches, the talk button (held down to speak), mute and
// unmute all, and the way to the device settings. Touch-sized; the controls only forward.
Flow {
    id: root
    property ChatViewMediaControls media
    spacing: Theme.spacing
    onMediaChanged: if (root.media) root.media?.createWebcamArea()
    Component.onCompleted: if (root.media) root.media?.createWebcamArea()

    Label {
        objectName: "webcamCaption"
        height: Theme.touchTarget
        verticalAlignment: Text.AlignVCenter
        text: root.media?.title
        color: Theme.textMuted
    }
    Switch {
        objectName: "CBtoggleCamera"
        visible: root.media?.videoAvailable
        text: qsTr("Webcam")
        checked: root.media?.cameraOn
        onToggled: root.media?.toggleCamera(checked)
    }
    Switch {
        objectName: "CBtoggleVoice"
        visible: root.media?.audioAvailable
        text: qsTr("Mic")
        checked: root.media?.voiceOn
        onToggled: root.media?.toggleVoice(checked)
    }
    Switch {
        objectName: "CBtoggleHandsfree"
        visible: root.media?.audioAvailable
        enabled: root.media?.audioEnabled
        text: qsTr("Hands-free")
        checked: root.media?.audioHandsfree
        onToggled: root.media?.toggleHandsfree(checked)
    }
    ProgressBar {
        objectName: "micMeter"
        visible: (root.media?.audioAvailable ?? false) && (root.media?.voiceOn ?? false)
        width: 60
        height: Theme.touchTarget
        from: 0; to: 1
        value: root.media?.audio?.micLevel ?? 0
        Accessible.name: qsTr("Microphone level")
        Binding {
            target: root.media?.audio ?? null
            property: "active"
            value: true
            when: (root.media?.voiceOn ?? false) && parent.visible
            restoreMode: Binding.RestoreValue
        }
    }
    Button {
        objectName: "talkButton"
        visible: root.media?.audioAvailable
        // Only with the microphone on and not hands-free, which speaks all the time.
        enabled: root.media?.voiceOn && root.media?.audioEnabled && !root.media?.audioHandsfree
        height: Theme.touchTarget
        text: root.media?.audioHandsfree ? qsTr("Speaking hands-free") : root.media?.talking ? qsTr("Talking") : qsTr("Hold to talk")
        onPressed: root.media?.talkPressed()
        onReleased: root.media?.talkReleased()
        onCanceled: root.media?.talkReleased()
    }
    Button {
        objectName: "buttonMute"
        height: Theme.touchTarget
        text: qsTr("Mute all")
        highlighted: root.media?.allMuted ?? false
        enabled: !(root.media?.allMuted ?? false)
        onClicked: root.media?.muteAll()
    }
    Button {
        objectName: "buttonUnmuteAll"
        height: Theme.touchTarget
        text: qsTr("Unmute all")
        enabled: root.media?.allMuted ?? false
        onClicked: root.media?.unmuteAll()
    }
    Label {
        objectName: "audioNotice"
        visible: text !== ""
        width: Math.min(implicitWidth, root.width)
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.WordWrap
        color: Theme.error
        text: root.media?.audio?.notice ?? ""
    }
    Button {
        objectName: "mediaSettingsButton"
        height: Theme.touchTarget
        text: qsTr("Devices")
        onClicked: root.media?.openSettings()
    }
}
