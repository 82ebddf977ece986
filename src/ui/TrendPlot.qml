pragma ComponentBehavior: Bound
import QtQuick
import Albrisa

// A plot of series over a date axis and a value axis: the grid on both axes' marks, their
// labels left of and below the plot area, and the series (LineSeries children) drawn in it.
Item {
    id: plot

    property DateTimeAxis axisX: DateTimeAxis {}
    property ValueAxis axisY: ValueAxis {}
    default property alias series: lines.data

    readonly property int labelGap: 6
    property chartMark noMark
    // Between the labels and the item's edges.
    readonly property int edge: 8

    FontMetrics {
        id: valueFont
        font.family: Theme.numberFamily
        font.pixelSize: Theme.caption
    }
    FontMetrics {
        id: dateFont
        font.family: Theme.textFamily
        font.pixelSize: Theme.caption
    }

    // The date marks: { value (ms), label }, both ends included.
    readonly property var dateTicks: {
        const first = axisX.minTime
        const last = axisX.maxTime
        const count = Math.max(2, axisX.tickCount)
        const ticks = []
        if (!(last > first))
            return ticks
        for (let i = 0; i < count; ++i) {
            const value = first + (last - first) * i / (count - 1)
            ticks.push({value: value,
                        label: new Date(value).toLocaleDateString(axisX.locale, axisX.labelFormat)})
        }
        return ticks
    }

    readonly property real leftInset: {
        let widest = 0
        for (const mark of axisY.marks)
            widest = Math.max(widest, valueFont.advanceWidth(mark.label))
        return edge + Math.ceil(widest) + labelGap
    }
    readonly property real rightInset: {
        const ticks = dateTicks
        const lastWidth = ticks.length > 0 ? dateFont.advanceWidth(ticks[ticks.length - 1].label) : 0
        return edge + Math.ceil(lastWidth / 2)
    }
    readonly property real topInset: 4 + Math.ceil(valueFont.height / 2)
    readonly property real bottomInset: labelGap + Math.ceil(dateFont.height) + 4

    // Where the series are drawn, in the plot's coordinates.
    readonly property rect plotArea: Qt.rect(leftInset, topInset,
                                             Math.max(0, width - leftInset - rightInset),
                                             Math.max(0, height - topInset - bottomInset))

    // A value's place in the plot area.
    function mapToPosition(x, y) {
        const left = axisX.minTime
        const right = axisX.maxTime
        return Qt.point(plotArea.x + plotArea.width * (x - left) / (right - left),
                        plotArea.y + plotArea.height * (axisY.max - y) / (axisY.max - axisY.min))
    }
    // The date (ms since the epoch) under a place in the plot area.
    function mapToDate(x) {
        const left = axisX.minTime
        const right = axisX.maxTime
        return left + (right - left) * (x - plotArea.x) / plotArea.width
    }

    // Counted models: new marks or dates of the same number update the labels in place.
    Repeater {
        objectName: "valueLabels"
        model: plot.axisY.marks.length
        Item {
            id: valueLabel
            required property int index
            readonly property chartMark mark: plot.axisY.marks[index] ?? plot.noMark
            readonly property string text: mark.label
            readonly property real y0: Math.round(plot.mapToPosition(0, mark.value).y)

            Rectangle {
                x: plot.plotArea.x
                y: valueLabel.y0
                width: plot.plotArea.width
                height: 1
                color: Theme.separator
            }
            ScreenText {
                x: plot.plotArea.x - plot.labelGap - width
                y: valueLabel.y0 - height / 2
                text: valueLabel.text
                color: Theme.secondary
                font.family: Theme.numberFamily
                font.pixelSize: Theme.caption
            }
        }
    }
    Repeater {
        objectName: "dateLabels"
        model: plot.dateTicks.length
        Item {
            id: dateLabel
            required property int index
            readonly property var tick: plot.dateTicks[index] ?? ({})
            readonly property string text: tick.label ?? ""
            readonly property real x0: Math.round(plot.mapToPosition(tick.value ?? 0, 0).x)

            Rectangle {
                x: dateLabel.x0
                y: plot.plotArea.y
                width: 1
                height: plot.plotArea.height
                color: Theme.separator
            }
            ScreenText {
                x: dateLabel.x0 - width / 2
                y: plot.plotArea.y + plot.plotArea.height + plot.labelGap
                text: dateLabel.text
                color: Theme.secondary
                font.family: Theme.textFamily
                font.pixelSize: Theme.caption
            }
        }
    }

    // Antialiased through multisampling where the scene graph draws with a GPU; the software
    // renderer antialiases the shapes itself.
    Item {
        id: lines
        anchors.fill: parent
        layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
                       && GraphicsInfo.api !== GraphicsInfo.Unknown
        layer.samples: 4
    }
}
