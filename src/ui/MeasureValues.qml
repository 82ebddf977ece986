import QtQuick
import QtQuick.Layouts

// Measure values, one per line: "Sonó 7:02", the label in the secondary colour.
ColumnLayout {
    id: values

    property var lines: []

    spacing: 2
    Repeater {
        model: values.lines?.length ?? 0
        delegate: RowLayout {
            required property int index
            readonly property var modelData: values.lines?.[index] ?? ({})
            Layout.alignment: Qt.AlignRight
            spacing: 4
            ScreenText {
                text: modelData.label
                color: Theme.secondary
                font.family: Theme.textFamily
                font.pixelSize: Theme.callout
            }
            ScreenText {
                text: modelData.value
                font.family: Theme.numberFamily
                font.pixelSize: Theme.callout
            }
        }
    }
}
