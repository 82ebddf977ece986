import QtQuick

// An on/off switch that shows `on` and asks to change it; it never flips by itself, so a
// refused change leaves it as it was.
BareButton {
    id: toggle

    property bool on: false
    signal changeRequested(bool on)

    implicitWidth: 51
    implicitHeight: 31
    Accessible.role: Accessible.CheckBox
    checkable: true
    isOn: on
    opacity: enabled ? 1 : 0.5
    onClicked: changeRequested(!on)

    background: Rectangle {
        radius: height / 2
        color: toggle.on ? Theme.orange : Qt.rgba(0.47, 0.47, 0.5, 0.16)
        Rectangle {
            width: 27
            height: 27
            radius: 13.5
            y: 2
            x: toggle.on ? parent.width - width - 2 : 2
            color: "white"
            border.color: Qt.rgba(0, 0, 0, 0.06)
            Behavior on x {
                NumberAnimation {
                    duration: 150
                }
            }
        }
    }
    contentItem: Item {}
}
