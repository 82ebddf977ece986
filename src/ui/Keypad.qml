pragma ComponentBehavior: Bound
import QtQuick
import Albrisa
import QtQuick.Layouts

// Digits, "⌫" and "OK" in four rows of three.
GridLayout {
    id: keypad

    signal pressed(string key)

    columns: 3
    rowSpacing: 10
    columnSpacing: 10

    Repeater {
        model: ["1", "2", "3", "4", "5", "6", "7", "8", "9", Texts.backspaceKey, "0", Texts.okKey]
        delegate: BareButton {
            id: key
            required property string modelData
            readonly property bool isOk: modelData === Texts.okKey
            readonly property bool isBackspace: modelData === Texts.backspaceKey

            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.minimumHeight: 56
            text: modelData
            Accessible.name: isBackspace ? Texts.backspaceName : modelData
            focusPolicy: Qt.NoFocus
            background: Rectangle {
                radius: 14
                color: key.isOk ? Theme.orangeDark : Qt.rgba(1, 1, 1, 0.12)
            }
            contentItem: Text {
                text: key.isBackspace ? Symbols.glyph("delete.left") : key.text
                font.family: key.isBackspace ? Symbols.family : Theme.textFamily
                font.pixelSize: Theme.title2
                font.weight: Font.DemiBold
                color: "white"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: keypad.pressed(modelData)
        }
    }
}
