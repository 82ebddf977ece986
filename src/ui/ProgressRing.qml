import QtQuick
import Albrisa

// The challenge's progress: a faint full circle, the earned share as an arc from the top
// running clockwise in an orange-yellow sweep, and the seconds still to earn in the centre.
Item {
    id: ring

    property real fraction: 0
    property int remaining: 0
    property bool running: false

    // The arc follows the fraction in 0.2 s, linearly.
    property real shownFraction: fraction
    Behavior on shownFraction {
        NumberAnimation {
            duration: 200
            easing.type: Easing.Linear
        }
    }
    onShownFractionChanged: canvas.requestPaint()

    implicitWidth: 150
    implicitHeight: 150

    // Read as one text with its unit: "55 segundos", or "55 segundos, en pausa".
    Accessible.role: Accessible.StaticText
    Accessible.name: ring.remaining + " " + Texts.seconds + (ring.running ? "" : ", " + Texts.paused)
    Accessible.ignored: !visible

    Canvas {
        id: canvas
        anchors.fill: parent
        antialiasing: true
        onPaint: {
            const ctx = getContext("2d")
            const line = 14
            const radius = (Math.min(width, height) - line) / 2
            const cx = width / 2
            const cy = height / 2
            ctx.reset()
            ctx.lineWidth = line
            ctx.strokeStyle = Qt.rgba(1, 1, 1, 0.12)
            ctx.beginPath()
            ctx.arc(cx, cy, radius, 0, 2 * Math.PI)
            ctx.stroke()
            const share = Math.max(0, Math.min(1, ring.shownFraction))
            if (share <= 0)
                return
            // Conical gradients start at 3 o'clock and run counter-clockwise; from the top,
            // clockwise, the sweep reads orange, yellow, orange.
            const gradient = ctx.createConicalGradient(cx, cy, Math.PI / 2)
            gradient.addColorStop(0, Theme.orangeDark)
            gradient.addColorStop(0.5, Theme.yellowDark)
            gradient.addColorStop(1, Theme.orangeDark)
            ctx.strokeStyle = gradient
            ctx.lineCap = "round"
            ctx.beginPath()
            ctx.arc(cx, cy, radius, -Math.PI / 2, -Math.PI / 2 + share * 2 * Math.PI, false)
            ctx.stroke()
        }
    }

    Column {
        anchors.centerIn: parent
        spacing: 2
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: ring.remaining
            color: "white"
            font.family: Theme.numberFamily
            font.pixelSize: 44
            font.bold: true
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: ring.running ? Texts.seconds : Texts.paused
            color: ring.running ? Theme.secondaryDark : Theme.orangeDark
            font.family: Theme.textFamily
            font.pixelSize: Theme.caption
        }
    }
}
