import QtQuick
import QtCharts
import Albrisa

// One trend chart: a line per series over the dates, the scale's marks on the left, the
// average as a rule, and while a finger holds the plot the values under it on a card.
Item {
    id: trend

    // { series, showSymbols, legendVisible, averageVisible, average, averageText, lower, upper,
    //   step, marks, firstDate, lastDate, locale (optional) }; dates in ms since the epoch.
    property var chart: ({})
    // (dateMs) => { visible, x, dateLabel, rows }: the card for the date under the finger.
    property var selectionAt: null
    // The card shown now; null when nothing is selected.
    property var selection: null
    // The date the finger holds; kept across new data while the finger stays.
    property var selectedDate: null

    readonly property int markerSize: 8
    // The ChartView's own count has no change signal.
    property int seriesCount: 0
    property bool completed: false

    implicitHeight: 240

    // New data while hidden waits until the chart is shown.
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

    // Lines made so far, kept for the next data: making a series costs more than refilling it.
    property var lines: []
    // What each line's marker was made of, so an unchanged one is not painted again.
    property var markerKeys: []

    function rebuild() {
        stale = false
        const c = chart || {}

        // The scale: exactly lower..upper, a labelled mark on each step.
        for (const label of Array.from(values.categoriesLabels))
            values.remove(label)
        values.min = c.lower ?? 0
        values.max = c.upper ?? 1
        values.startValue = values.min
        for (const mark of c.marks || [])
            values.append(mark.label, mark.value)

        // Padded so that a point on either end, or a single point, is drawn whole.
        const day = 24 * 3600 * 1000
        const first = c.firstDate ?? 0
        const last = c.lastDate ?? first
        const pad = last > first ? (last - first) / 25 : day
        dates.min = new Date(first - pad)
        dates.max = new Date(last + pad)
        // Whole days on the marks around a single point.
        dates.tickCount = last > first ? 5 : 3

        const shown = c.series || []
        for (let i = 0; i < shown.length; ++i) {
            const s = shown[i]
            if (i === lines.length) {
                const made = plot.createSeries(ChartView.SeriesTypeLine, s.name, dates, values)
                made.width = 2
                made.capStyle = Qt.RoundCap
                lines.push(made)
            }
            const line = lines[i]
            if (line.name !== s.name)
                line.name = s.name
            if (String(line.color).toUpperCase() !== s.color.toUpperCase())
                line.color = s.color
            ChartMarkers.setPoints(line, s.points)
            const symbol = c.showSymbols ? s.symbol : ""
            const key = symbol + s.color
            if (markerKeys[i] !== key) {
                ChartMarkers.setMarker(line, symbol, s.color, markerSize)
                markerKeys[i] = key
            }
            line.visible = true
        }
        for (let i = shown.length; i < lines.length; ++i) {
            lines[i].visible = false
            ChartMarkers.setPoints(lines[i], [])
        }
        seriesCount = shown.length
        reselect()
    }

    // After new data, the held date shows its new card, or none once it has no points.
    function reselect() {
        if (selectedDate === null || !toucher.selecting || seriesCount === 0
                || typeof selectionAt !== "function") {
            selection = null
            return
        }
        const card = selectionAt(selectedDate)
        selection = card && card.visible ? card : null
    }

    // A value's place on the plot, as the axes map it; bindings follow the area and ranges.
    function position(x, y) {
        const area = plot.plotArea
        const left = dates.min.getTime()
        const right = dates.max.getTime()
        return Qt.point(area.x + area.width * (x - left) / (right - left),
                        area.y + area.height * (values.max - y) / (values.max - values.min))
    }

    function select(plotX) {
        if (seriesCount === 0 || typeof selectionAt !== "function")
            return
        const area = plot.plotArea
        const x = area.x + Math.max(0, Math.min(area.width, plotX))
        const date = plot.mapToValue(Qt.point(x, area.y), plot.series(0)).x
        selectedDate = date
        const card = selectionAt(date)
        selection = card && card.visible ? card : null
    }

    ChartView {
        id: plot
        objectName: "plot"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: legend.visible ? legend.top : parent.bottom
        antialiasing: true
        animationOptions: ChartView.NoAnimation
        backgroundColor: "transparent"
        backgroundRoundness: 0
        dropShadowEnabled: false
        margins.left: 0
        margins.top: 4
        margins.right: 4
        margins.bottom: 0
        locale: trend.chart?.locale ? Qt.locale(trend.chart.locale) : Qt.locale()
        // Drawn below instead: this one gives every entry the same width and cuts the names.
        legend.visible: false

        DateTimeAxis {
            id: dates
            format: "d MMM"
            labelsFont: Qt.font({family: Theme.textFamily, pixelSize: Theme.caption})
            labelsColor: Theme.secondary
            lineVisible: false
            gridLineColor: Theme.separator
        }
        CategoryAxis {
            id: values
            labelsPosition: CategoryAxis.AxisLabelsPositionOnValue
            // Marks sit closer together than a label is tall; the labels still fit on them.
            truncateLabels: false
            labelsFont: Qt.font({family: Theme.numberFamily, pixelSize: Theme.caption})
            labelsColor: Theme.secondary
            lineVisible: false
            gridLineColor: Theme.separator
        }

        // The average: a rule with its text above the left end.
        Rectangle {
            id: averageRule
            objectName: "averageRule"
            visible: trend.chart?.averageVisible === true && trend.seriesCount > 0
            x: plot.plotArea.x
            y: Math.round(trend.position(0, trend.chart?.average ?? 0).y)
            width: plot.plotArea.width
            height: 1
            color: Theme.secondary
        }
        ScreenText {
            id: averageText
            objectName: "averageText"
            visible: averageRule.visible
            x: plot.plotArea.x + 4
            y: averageRule.y - height - 1
            text: trend.chart?.averageText ?? ""
            color: Theme.secondary
            font.family: Theme.textFamily
            font.pixelSize: Theme.caption
        }

        // Holding or dragging a finger on the plot selects the date under it.
        MouseArea {
            id: toucher
            x: plot.plotArea.x
            y: plot.plotArea.y
            width: plot.plotArea.width
            height: plot.plotArea.height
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
                trend.selection = null
                trend.selectedDate = null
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
    }

    // Each series' symbol and name, wrapping to more lines where they do not fit.
    Flow {
        id: legend
        objectName: "legend"
        visible: trend.chart?.legendVisible === true
        anchors.left: parent.left
        anchors.leftMargin: plot.plotArea.x
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        spacing: 12

        Repeater {
            model: legend.visible ? trend.chart.series : []
            Row {
                required property var modelData
                spacing: 4

                ChartSymbol {
                    anchors.verticalCenter: parent.verticalCenter
                    width: trend.markerSize
                    height: trend.markerSize
                    symbol: modelData.symbol
                    color: modelData.color
                }
                ScreenText {
                    text: modelData.name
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
        visible: trend.selection !== null
        x: Math.round(trend.position(trend.selection ? trend.selection.x : 0, 0).x)
        y: plot.plotArea.y
        width: 1
        height: plot.plotArea.height
        color: Theme.secondary
        opacity: 0.5
    }
    SelectionCard {
        id: card
        objectName: "selectionCard"
        visible: trend.selection !== null
        content: trend.selection
        x: Math.max(0, Math.min(trend.width - width, selectionRule.x - width / 2))
        y: Math.max(0, Math.min(trend.height - height, plot.plotArea.y - 4 - height))
    }
}
