import QtQuick
import QtQuick.Layouts

// A row of a form section: padded content over a hairline separator.
Item {
    id: row

    default property alias content: box.data
    property bool separator: true

    Layout.fillWidth: true
    implicitHeight: Math.max(44, box.implicitHeight + 22)

    RowLayout {
        id: box
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 10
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
