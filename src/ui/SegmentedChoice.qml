pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts

// A titled row of segments, one of them chosen.
ColumnLayout {
    id: choice

    property string title: ""
    property var labels: []
    property int index: 0
    signal chosen(int option)

    Layout.fillWidth: true
    Layout.topMargin: 2
    Layout.bottomMargin: 2
    spacing: 6

    ScreenText {
        text: choice.title
        color: Theme.secondary
        font.family: Theme.textFamily
        font.pixelSize: Theme.subheadline
        font.weight: Font.DemiBold
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 32
        radius: 9
        color: Qt.rgba(0.46, 0.46, 0.5, 0.12)
        RowLayout {
            anchors.fill: parent
            anchors.margins: 2
            spacing: 0
            Repeater {
                model: choice.labels
                delegate: BareButton {
                    id: segment
                    required property int index
                    required property string modelData
                    readonly property bool selected: index === choice.index
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                    Accessible.name: modelData
                    Accessible.role: Accessible.RadioButton
                    checkable: true
                    isOn: selected
                    onClicked: choice.chosen(index)
                    background: Rectangle {
                        radius: 7
                        color: segment.selected ? "white" : "transparent"
                        border.width: segment.selected ? 0.5 : 0
                        border.color: Qt.rgba(0, 0, 0, 0.04)
                    }
                    contentItem: Text {
                        text: segment.modelData
                        font.family: Theme.textFamily
                        font.pixelSize: Theme.footnote
                        font.weight: segment.selected ? Font.DemiBold : Font.Medium
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                    }
                }
            }
        }
    }
}
