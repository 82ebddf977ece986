pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Albrisa

// One wheel of the time picker. Besides dragging it turns with the mouse wheel (a notch a
// step), a click on a number picks it, and while it has focus (which its frame shows) the
// arrow keys step it and Page Up/Down move it by as many steps as it shows.
Tumbler {
    id: wheel

    activeFocusOnTab: true
    visibleItemCount: 5

    // Moves `by` steps, around the wheel or stopping at its ends.
    function step(by) {
        if (count === 0)
            return
        const next = currentIndex + by
        currentIndex = wrap ? ((next % count) + count) % count
                            : Math.max(0, Math.min(count - 1, next))
    }

    // Shows `index` in the middle: an index set before the wheel is laid out is not scrolled to.
    function show(index) {
        currentIndex = index
        positionViewAtIndex(index, Tumbler.Center)
    }

    Keys.onUpPressed: step(-1)
    Keys.onDownPressed: step(1)
    Keys.onPressed: event => {
        if (event.key === Qt.Key_PageUp || event.key === Qt.Key_PageDown) {
            step(event.key === Qt.Key_PageUp ? -visibleItemCount : visibleItemCount)
            event.accepted = true
        }
    }

    WheelHandler {
        id: turner
        // Touchpads send small deltas: a step per notch's worth.
        property real pending: 0
        acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
        onWheel: event => {
            pending += event.angleDelta.y
            while (Math.abs(pending) >= 120) {
                wheel.step(pending > 0 ? -1 : 1)
                pending -= pending > 0 ? 120 : -120
            }
        }
    }

    delegate: Text {
        required property string modelData
        required property int index // for Tumbler.displacement
        text: modelData
        color: wheel.palette.text
        font.family: Theme.textFamily
        font.pixelSize: Theme.title2
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        opacity: 1.0 - Math.abs(Tumbler.displacement) / (wheel.visibleItemCount / 2)
        Accessible.ignored: true
        // A click on a number turns the wheel to it.
        TapHandler {
            onTapped: wheel.currentIndex = parent.index
        }
    }

    background: Rectangle {
        radius: 8
        color: "transparent"
        border.width: 2
        border.color: Theme.orange
        visible: wheel.activeFocus
    }
}
