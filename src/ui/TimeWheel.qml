pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Albrisa

// One wheel of the time picker. Besides dragging it turns with the mouse wheel (a notch a
// step), a click on a number picks it, and while it has focus (which its frame shows) the
// arrow keys step it and Page Up/Down move it by as many steps as it shows.
Tumbler {
    id: wheel

    // What it sets, for screen readers: "Horas", "Minutos".
    property string name

    activeFocusOnTab: true
    visibleItemCount: 5
    // Read through `spin`: a control's own role wins over one set here once a screen reader
    // comes.
    Accessible.ignored: true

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

    // The wheel to a screen reader: a spin button named by what it sets, whose value (the index
    // of the shown number) it reads and sets. It holds the wheel's focus, so it is what a screen
    // reader says on focus; keys reach the wheel through it.
    Item {
        id: spin
        anchors.fill: parent
        focus: true
        // Follows the wheel, also after a screen reader has set it.
        property real value
        readonly property real minimumValue: 0
        readonly property real maximumValue: Math.max(0, wheel.count - 1)
        readonly property real stepSize: 1
        onValueChanged: if (Math.round(value) !== wheel.currentIndex)
                            wheel.currentIndex = Math.max(0, Math.min(wheel.count - 1,
                                                                      Math.round(value)))
        Accessible.role: Accessible.SpinBox
        Accessible.name: wheel.name
        Accessible.description: wheel.currentItem ? (wheel.currentItem as Text).text : ""
        Accessible.focusable: true
        Accessible.ignored: !wheel.visible
        Accessible.onIncreaseAction: wheel.step(1)
        Accessible.onDecreaseAction: wheel.step(-1)
        Binding on value {
            value: wheel.currentIndex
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
