import QtQuick
import Albrisa

// Where a Flickable's view lies in its content: a thin bar over the view's right edge, shown
// while the view moves or a pointer is on it, and there only when the content is longer than
// the view. A mouse can drag it, or press beside its handle to jump there.
Item {
    id: bar

    required property Flickable flickable
    readonly property bool active: flickable.moving || pointer.containsMouse || pointer.pressed

    x: flickable.x + flickable.width - width
    y: flickable.y
    width: 6
    height: flickable.height
    visible: flickable.visible && flickable.contentHeight > flickable.height
    // Named by the screen it scrolls.
    property string name
    Accessible.role: Accessible.ScrollBar
    Accessible.name: bar.name
    Accessible.ignored: !visible || PageCover.hidden

    Rectangle {
        id: handle
        width: bar.width
        y: bar.flickable.visibleArea.yPosition * bar.height
        height: bar.flickable.visibleArea.heightRatio * bar.height
        radius: 3
        color: Qt.rgba(0, 0, 0, 0.3)
        opacity: bar.active ? 1 : 0
    }

    MouseArea {
        id: pointer
        anchors.fill: parent
        hoverEnabled: true
        preventStealing: true

        // Where in the handle the pointer holds it.
        property real grip: 0

        function scrollTo(handleTop) {
            const view = bar.flickable
            const top = handleTop / bar.height * view.contentHeight
            view.contentY = Math.max(0, Math.min(view.contentHeight - view.height, top))
        }
        onPressed: mouse => {
            grip = mouse.y >= handle.y && mouse.y <= handle.y + handle.height
                   ? mouse.y - handle.y : handle.height / 2
            scrollTo(mouse.y - grip)
        }
        onPositionChanged: mouse => {
            if (pressed)
                scrollTo(mouse.y - grip)
        }
    }
}
