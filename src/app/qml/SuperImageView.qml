pragma ComponentBehavior: Bound
import QtQuick
import QtMultimedia
import Brivo

// Draws a SuperImage by its kind: a picture through the image loader (shown once loaded, stretched
// to the item), a clip or a server stream on a video surface, which the image plays only while
// some surface is attached.
Item {
    id: root
    property SuperImage image: null
    readonly property bool moving: root.image !== null
        && (root.image.kind === SuperImage.Video || root.image.kind === SuperImage.Stream)
    readonly property bool ready: pictureReady || (moving && hasFrame)
    property bool hasFrame: false
    property SuperImage attached: null

    // Drawn by the item's user instead when it shows pictures its own way.
    property bool showPictures: true
    readonly property bool isPicture: root.showPictures && root.image !== null && root.image.kind === SuperImage.Picture
    property bool pictureReady: false
    Loader {
        id: picture
        objectName: "superImagePicture"
        anchors.fill: parent
        active: root.isPicture
        visible: root.pictureReady
        // Only animated pictures need the animating loader.
        sourceComponent: /\.gif(\?|$)/i.test(root.image?.address ?? "") ? animated : still
        onActiveChanged: root.pictureReady = false
    }
    Component {
        id: still
        Image {
            source: root.image?.address ?? ""
            fillMode: Image.Stretch
            onStatusChanged: root.pictureReady = status === Image.Ready
        }
    }
    Component {
        id: animated
        AnimatedImage {
            source: root.image?.address ?? ""
            fillMode: Image.Stretch
            onStatusChanged: root.pictureReady = status === Image.Ready
        }
    }
    VideoOutput {
        id: output
        objectName: "superImageVideo"
        anchors.fill: parent
        visible: root.moving
        fillMode: VideoOutput.Stretch
    }
    Connections {
        target: output.videoSink
        function onVideoFrameChanged() { root.hasFrame = true }
    }
    Connections {
        target: root.image
        function onSourceChanged() { root.attach() }
    }

    function attach() {
        const next = root.moving ? root.image : null
        if (next === root.attached)
            return
        if (root.attached !== null)
            root.attached.removeVideoSink(output.videoSink)
        root.hasFrame = false
        root.attached = next
        if (next !== null)
            next.addVideoSink(output.videoSink)
    }
    onImageChanged: attach()
    Component.onCompleted: attach()
    Component.onDestruction: if (root.attached !== null) root.attached.removeVideoSink(output.videoSink)
}
