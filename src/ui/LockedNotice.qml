import QtQuick
import Albrisa

// Why a pressed control did not answer, over the bottom of the page for a few seconds and read
// as an alert; a tap sends it away sooner.
Rectangle {
    id: notice

    property string text: ""

    function show(text) {
        notice.text = text
        notice.visible = true
        hiding.restart()
    }

    visible: false
    width: Math.min(parent.width - 32, Theme.readableWidth)
    implicitHeight: label.implicitHeight + 24
    radius: 12
    color: "#2c2c2e"
    Accessible.role: Accessible.AlertMessage
    Accessible.name: notice.text
    Accessible.ignored: !visible || PageCover.hidden

    Text {
        id: label
        x: 16
        y: 12
        width: notice.width - 32
        text: notice.text
        color: "white"
        font.family: Theme.textFamily
        font.pixelSize: Theme.subheadline
        wrapMode: Text.WordWrap
        Accessible.ignored: true
    }
    Timer {
        id: hiding
        interval: 5000
        onTriggered: notice.visible = false
    }
    TapHandler {
        onTapped: notice.visible = false
    }
}
