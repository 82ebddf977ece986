pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Albrisa

// Seven day buttons, Monday first; the last chosen day cannot be cleared.
RowLayout {
    id: picker

    required property WeekdayPickerModel model

    spacing: 6
    opacity: picker.model.opacity
    enabled: picker.model.enabled

    Repeater {
        model: picker.model
        delegate: BareButton {
            id: day
            required property int weekday
            required property string letter
            required property string name
            required property bool selected

            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.topMargin: 4
            Layout.bottomMargin: 4
            implicitHeight: 36
            Accessible.name: name
            Accessible.role: Accessible.CheckBox
            checkable: true
            isOn: selected
            onClicked: picker.model.toggle(weekday)
            background: Item {
                Rectangle {
                    anchors.centerIn: parent
                    width: Math.min(parent.width, parent.height)
                    height: width
                    radius: width / 2
                    color: day.selected ? Theme.orange : Qt.rgba(0.24, 0.24, 0.26, 0.15)
                }
            }
            contentItem: Text {
                text: day.letter
                color: day.selected ? "white" : "black"
                font.family: Theme.textFamily
                font.pixelSize: Theme.subheadline
                font.weight: Font.DemiBold
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
}
