import QtQuick
import QtQuick.Layouts

// A label and its value, the value trailing in the secondary colour.
FormRow {
    id: row

    property string label: ""
    property string value: ""

    ScreenText {
        text: row.label
        font.family: Theme.textFamily
        font.pixelSize: Theme.body
    }
    ScreenText {
        Layout.fillWidth: true
        text: row.value
        color: Theme.secondary
        font.family: Theme.textFamily
        font.pixelSize: Theme.body
        horizontalAlignment: Text.AlignRight
        wrapMode: Text.WordWrap
    }
}
