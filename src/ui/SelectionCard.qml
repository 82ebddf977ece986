pragma ComponentBehavior: Bound
import QtQuick
import Albrisa

// The values under the finger on a trend chart: the date, then one row per value with its
// weekday's colour and name when the chart is split by weekday.
Item {
    id: card

    property chartSelection content

    implicitWidth: column.implicitWidth + 16
    implicitHeight: column.implicitHeight + 16

    // A soft shadow, one pixel down: rings fading outwards.
    Repeater {
        model: 4
        Rectangle {
            required property int index
            x: -index
            y: 1 - index
            width: card.width + 2 * index
            height: card.height + 2 * index
            radius: 10 + index
            color: Qt.rgba(0, 0, 0, [0.05, 0.035, 0.02, 0.01][index])
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: 10
        color: Qt.rgba(0.98, 0.98, 0.98, 0.94)
    }

    Column {
        id: column
        x: 8
        y: 8
        spacing: 2

        ScreenText {
            text: card.content.dateLabel
            color: Theme.secondary
            font.family: Theme.textFamily
            font.pixelSize: Theme.caption
        }
        Repeater {
            model: card.content.rows
            Row {
                id: row
                required property selectionRow modelData
                spacing: 6

                ScreenText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData.value
                    font.family: Theme.numberFamily
                    font.pixelSize: Theme.callout
                    font.weight: Font.DemiBold
                }
                Rectangle {
                    visible: row.modelData.color.length > 0
                    anchors.verticalCenter: parent.verticalCenter
                    width: 12
                    height: 3
                    radius: 1.5
                    color: row.modelData.color || "transparent"
                }
                ScreenText {
                    visible: row.modelData.color.length > 0
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData.weekdayName
                    color: Theme.secondary
                    font.family: Theme.textFamily
                    font.pixelSize: Theme.caption
                }
            }
        }
    }
}
