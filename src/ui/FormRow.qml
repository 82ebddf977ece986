import QtQuick
import QtQuick.Layouts

// A row of a form section: padded content over a hairline separator.
Item {
    id: row

    default property alias content: box.data
    property bool separator: true
    // Its controls do not answer; a press on the row says why instead.
    property bool locked: false
    signal lockedPressed()

    Layout.fillWidth: true
    implicitHeight: Math.max(44, box.implicitHeight + 22)

    RowLayout {
        id: box
        enabled: !row.locked
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 10
    }
    MouseArea {
        anchors.fill: parent
        visible: row.locked
        onClicked: row.lockedPressed()
    }
    Rectangle {
        visible: row.separator
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 16
        height: 1
        color: Theme.separator
        opacity: 0.5
    }
}
