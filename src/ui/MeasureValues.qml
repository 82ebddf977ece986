pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Albrisa

// Measure values, one per line: "Sonó 7:02", the label in the secondary colour.
ColumnLayout {
    id: values

    property list<measureValue> lines
    // Drawn by a line the list no longer has, until the line goes.
    property measureValue noLine

    spacing: 2
    Repeater {
        model: values.lines.length
        delegate: RowLayout {
            id: line
            required property int index
            readonly property measureValue modelData: values.lines[index] ?? values.noLine
            Layout.alignment: Qt.AlignRight
            spacing: 4
            ScreenText {
                text: line.modelData.label
                color: Theme.secondary
                font.family: Theme.textFamily
                font.pixelSize: Theme.callout
            }
            ScreenText {
                text: line.modelData.value
                font.family: Theme.numberFamily
                font.pixelSize: Theme.callout
            }
        }
    }
}
