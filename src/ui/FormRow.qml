import QtQuick
import QtQuick.Layouts

// A row of a form section: padded content over a hairline separator, drawn only when a row
// follows it on the card.
Item {
    id: row

    default property alias content: box.data
    // A shown row comes after this one in the section (a repeater, which has no height, is none).
    readonly property bool rowBelow: {
        const siblings = parent ? parent.children : [];
        let after = false;
        for (let i = 0; i < siblings.length; ++i) {
            if (after && siblings[i].visible && siblings[i].implicitHeight > 0)
                return true;
            after = after || siblings[i] === row;
        }
        return false;
    }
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
        visible: row.rowBelow
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 16
        height: 1
        color: Theme.separator
        opacity: 0.5
    }
}
