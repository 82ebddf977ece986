pragma ComponentBehavior: Bound
import QtQuick
import Albrisa

// One trend chart: a line per series over the dates, the scale's marks on the left, the
// average as a rule, and while a finger holds the plot the values under it on a card.
Item {
    id: trend

    property trendChartData chart
    // A finger holds the date `dateMs` (ms since the epoch): the owner answers at once by
    // setting `selection` to its card.
    signal selectionWanted(real dateMs)
    // The card of the held date; not visible when nothing is selected.
    property chartSelection selection
    property chartSelection noSelection
    // The date the finger holds; kept across new data while the finger stays.
    property real selectedDate: NaN

    readonly property int markerSize: 8
    // The chart drawn now: new data while hidden waits until the chart is shown.
    property trendChartData drawn
    readonly property int seriesCount: drawn.series.length
    property chartSeries noSeries
    property bool completed: false

    implicitHeight: 240

    property bool stale: false

    onChartChanged: {
        if (completed && visible)
            rebuild()
        else
            stale = true
    }
    onVisibleChanged: {
        if (completed && visible && stale)
            rebuild()
    }
    Component.onCompleted: {
        completed = true
        if (visible)
            rebuild()
    }

    function rebuild() {
        stale = false
        drawn = chart
        reselect()
    }

    // After new data, the held date shows its new card, or none once it has no points.
    function reselect() {
        if (isNaN(selectedDate) || !toucher.selecting || seriesCount === 0) {
            selection = noSelection
            return
        }
        selectionWanted(selectedDate)
    }

    // A value's place on the chart, as the axes map it; bindings follow the area and ranges.
    function position(x, y) {
        return trendPlot.mapToPosition(x, y)
    }

    function select(plotX) {
        if (seriesCount === 0)
            return
        const area = trendPlot.plotArea
        const date = trendPlot.mapToDate(area.x + Math.max(0, Math.min(area.width, plotX)))
        selectedDate = date
        selectionWanted(date)
    }

    // Padded so that a point on either end, or a single point, is drawn whole.
    readonly property real datePad: {
        const first = drawn.firstDate
        const last = drawn.lastDate
        return last > first ? (last - first) / 25 : 24 * 3600 * 1000
    }

    TrendPlot {
        id: trendPlot
        objectName: "plot"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: legend.visible ? legend.top : parent.bottom

        axisX: DateTimeAxis {
            min: new Date(trend.drawn.firstDate - trend.datePad)
            max: new Date(trend.drawn.lastDate + trend.datePad)
            labelFormat: "d MMM"
            // Whole days on the marks around a single point.
            tickCount: trend.drawn.lastDate > trend.drawn.firstDate ? 5 : 3
            locale: trend.drawn.locale ? Qt.locale(trend.drawn.locale) : Qt.locale()
        }
        axisY: ValueAxis {
            min: trend.drawn.lower
            max: trend.drawn.upper
            marks: trend.drawn.marks
        }

        Repeater {
            model: trend.seriesCount
            LineSeries {
                required property int index
                // Read before the Repeater drops a delegate that the new data no longer has.
                readonly property chartSeries entry: trend.drawn.series[index] ?? trend.noSeries
                objectName: "line" + index
                plot: trendPlot
                name: entry.name
                color: entry.color || "transparent"
                lineWidth: 2
                capStyle: Qt.RoundCap
                points: entry.points
                pointSymbol: trend.drawn.showSymbols ? entry.symbol : ""
                symbolSize: trend.markerSize
            }
        }
    }

    // The average: a rule with its text above the left end.
    Rectangle {
        id: averageRule
        objectName: "averageRule"
        visible: trend.drawn.averageVisible && trend.seriesCount > 0
        x: trendPlot.plotArea.x
        y: Math.round(trend.position(0, trend.drawn.average).y)
        width: trendPlot.plotArea.width
        height: 1
        color: Theme.secondary
    }
    ScreenText {
        id: averageText
        objectName: "averageText"
        visible: averageRule.visible
        x: trendPlot.plotArea.x + 4
        y: averageRule.y - height - 1
        text: trend.drawn.averageText
        color: Theme.secondary
        font.family: Theme.textFamily
        font.pixelSize: Theme.caption
    }

    // Holding or dragging a finger on the plot selects the date under it.
    MouseArea {
        id: toucher
        x: trendPlot.plotArea.x
        y: trendPlot.plotArea.y
        width: trendPlot.plotArea.width
        height: trendPlot.plotArea.height
        pressAndHoldInterval: 300

        property bool selecting: false
        property real pressX: 0

        function start(mouseX) {
            selecting = true
            // Keeps a surrounding Flickable from taking over the drag.
            preventStealing = true
            trend.select(mouseX)
        }
        function stop() {
            selecting = false
            preventStealing = false
            trend.selection = trend.noSelection
            trend.selectedDate = NaN
        }

        onPressed: mouse => pressX = mouse.x
        onPressAndHold: mouse => start(mouse.x)
        onPositionChanged: mouse => {
            if (selecting)
                trend.select(mouse.x)
            else if (Math.abs(mouse.x - pressX) >= Qt.styleHints.startDragDistance)
                start(mouse.x)
        }
        onReleased: stop()
        onCanceled: stop()
    }

    // Each series' symbol and name, wrapping to more lines where they do not fit.
    Flow {
        id: legend
        objectName: "legend"
        visible: trend.drawn.legendVisible
        anchors.left: parent.left
        anchors.leftMargin: trendPlot.plotArea.x
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        spacing: 12

        // Counted, as the lines: entries that stay are updated in place.
        Repeater {
            objectName: "legendEntries"
            model: legend.visible ? trend.seriesCount : 0
            Row {
                id: legendEntry
                required property int index
                readonly property chartSeries entry: trend.drawn.series[index] ?? trend.noSeries
                spacing: 4

                ChartSymbol {
                    anchors.verticalCenter: parent.verticalCenter
                    width: trend.markerSize
                    height: trend.markerSize
                    symbol: legendEntry.entry.symbol
                    color: legendEntry.entry.color || "transparent"
                }
                ScreenText {
                    text: legendEntry.entry.name
                    color: Theme.secondary
                    font.family: Theme.textFamily
                    font.pixelSize: Theme.caption
                }
            }
        }
    }

    // The selected date: a rule across the plot and the card centred above it.
    Rectangle {
        id: selectionRule
        objectName: "selectionRule"
        visible: trend.selection.visible
        x: Math.round(trend.position(trend.selection.x, 0).x)
        y: trendPlot.plotArea.y
        width: 1
        height: trendPlot.plotArea.height
        color: Theme.secondary
        opacity: 0.5
    }
    SelectionCard {
        id: card
        objectName: "selectionCard"
        visible: trend.selection.visible
        content: trend.selection
        x: Math.max(0, Math.min(trend.width - width, selectionRule.x - width / 2))
        y: Math.max(0, Math.min(trend.height - height, trendPlot.plotArea.y - 4 - height))
    }
}
