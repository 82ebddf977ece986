import QtQuick
import QtTest
import Albrisa

// The trend chart over literal charts: series, symbols, legend, average, scale and the
// selection card.
Item {
    id: scene
    width: 390
    height: 300

    Component {
        id: trendChart
        TrendChart {
            width: 360
            height: 240
        }
    }

    TestCase {
        id: test
        name: "TrendChart"
        when: windowShown

        readonly property real day: 24 * 3600 * 1000
        readonly property real firstDate: Date.UTC(2026, 2, 2)
        readonly property var colors: ["#2A78D6", "#EB6834", "#1BAF7A"]
        readonly property var symbols: ["circle", "square", "triangle"]

        // `seriesCount` series of `count` daily points at `y` minutes, on a scale of 6:40-7:30.
        function chartMap(count, seriesCount, y) {
            const series = []
            for (let s = 0; s < seriesCount; ++s) {
                const points = []
                for (let i = 0; i < count; ++i)
                    points.push({x: firstDate + i * day, y: y + s})
                series.push({
                    name: seriesCount === 1 ? "Toda la semana" : ["Lunes", "Martes", "Miércoles"][s],
                    color: seriesCount === 1 ? "#EB6834" : colors[s],
                    symbol: seriesCount === 1 ? "circle" : symbols[s],
                    points: points
                })
            }
            const marks = []
            for (let m = 400; m <= 450; m += 10)
                marks.push({value: m, label: "%1:%2".arg(Math.floor(m / 60)).arg(String(m % 60).padStart(2, "0"))})
            return {
                title: "Primer sonido", symbol: "alarm.fill", series: series,
                showSymbols: count <= 60, legendVisible: seriesCount > 1,
                averageVisible: seriesCount === 1, average: 422, averageText: "Promedio 7:02",
                lower: 400, upper: 450, step: 10, marks: marks,
                firstDate: firstDate, lastDate: firstDate + (count - 1) * day, locale: "es_ES"
            }
        }

        function texts(chart, repeaterName) {
            const repeater = findChild(chart, repeaterName)
            const shown = []
            for (let i = 0; i < repeater.count; ++i)
                shown.push(repeater.itemAt(i).text)
            return shown
        }

        function make(map) {
            const chart = createTemporaryObject(trendChart, scene, {chart: map})
            verify(chart)
            const plot = findChild(chart, "plot")
            tryVerify(() => plot.plotArea.width > 0)
            waitForRendering(chart)
            return chart
        }

        function test_symbols_data() {
            return [
                {tag: "60 points", count: 60, marked: true},
                {tag: "61 points", count: 61, marked: false},
            ]
        }
        // A marker 8 px wide reaches 3 px above the point; the 2 px line does not.
        function test_symbols(data) {
            const chart = make(chartMap(data.count, 1, 425))
            const image = grabImage(chart)
            const middle = Math.floor(data.count / 2)
            const at = chart.position(firstDate + middle * day, 425)
            const pixel = image.pixel(Math.round(at.x), Math.round(at.y) - 3)
            compare(pixel.r > 0.8 && pixel.g < 0.6, data.marked, "pixel " + pixel)
            // And the line itself is drawn in the series' colour.
            const line = image.pixel(Math.round(at.x), Math.round(at.y))
            verify(line.r > 0.8 && line.g < 0.6, "line " + line)
        }

        // New data with fewer points in another colour: every point left shows the new marker.
        function test_symbols_follow_a_change() {
            const chart = make(chartMap(10, 1, 425))
            const next = chartMap(4, 1, 425)
            next.series[0].color = "#2A78D6"
            chart.chart = next
            waitForRendering(chart)
            const image = grabImage(chart)
            for (let i = 0; i < 4; ++i) {
                const at = chart.position(firstDate + i * day, 425)
                const pixel = image.pixel(Math.round(at.x), Math.round(at.y) - 3)
                verify(pixel.b > 0.7 && pixel.r < 0.4, "point " + i + ": " + pixel)
            }
        }

        function test_series_legend_and_average_data() {
            return [
                {tag: "whole week", series: 1, legend: false, average: true},
                {tag: "by weekday", series: 3, legend: true, average: false},
            ]
        }
        function test_series_legend_and_average(data) {
            const chart = make(chartMap(10, data.series, 430))
            const plot = findChild(chart, "plot")
            for (let s = 0; s < data.series; ++s) {
                const line = findChild(chart, "line" + s)
                compare(line.count, 10)
                compare(line.name, chart.chart.series[s].name)
                compare(String(line.color).toUpperCase(), chart.chart.series[s].color)
            }
            compare(findChild(chart, "line" + data.series), null)
            compare(findChild(chart, "legend").visible, data.legend)
            if (data.legend) {
                // New series of the same number reach the lines and the legend kept.
                const reordered = chartMap(10, data.series, 430)
                reordered.series.reverse()
                chart.chart = reordered
                const entries = findChild(chart, "legendEntries")
                compare(entries.count, data.series)
                for (let s = 0; s < data.series; ++s) {
                    compare(entries.itemAt(s).children[1].text, reordered.series[s].name)
                    compare(findChild(chart, "line" + s).name, reordered.series[s].name)
                }
            }

            const rule = findChild(chart, "averageRule")
            const text = findChild(chart, "averageText")
            compare(rule.visible, data.average)
            compare(text.visible, data.average)
            if (data.average) {
                compare(text.text, "Promedio 7:02")
                fuzzyCompare(rule.y, chart.position(firstDate, 422).y, 1)
                verify(text.y + text.height <= rule.y + 1, "the text sits above the rule")
                compare(text.x >= plot.plotArea.x, true)
            }
        }

        function test_scale() {
            const chart = make(chartMap(5, 1, 420))
            const plot = findChild(chart, "plot")
            compare(plot.axisY.min, 400)
            compare(plot.axisY.max, 450)
            compare(texts(chart, "valueLabels"), ["6:40", "6:50", "7:00", "7:10", "7:20", "7:30"])
            // Five dates from the first to the last, each end padded by a 25th of the span.
            compare(texts(chart, "dateLabels"), ["1 mar", "2 mar", "4 mar", "5 mar", "6 mar"])
            // The labels sit outside the plot area, and the top mark on its top edge.
            const top = findChild(chart, "valueLabels").itemAt(5)
            compare(top.y0, plot.plotArea.y)

            // As many marks again, with other dates and labels: every label follows.
            const later = chartMap(5, 1, 420)
            later.firstDate += 31 * day
            later.lastDate += 31 * day
            later.marks = later.marks.map(mark => ({value: mark.value, label: "x" + mark.label}))
            chart.chart = later
            compare(texts(chart, "dateLabels"), ["1 abr", "2 abr", "4 abr", "5 abr", "6 abr"])
            compare(texts(chart, "valueLabels"),
                    ["x6:40", "x6:50", "x7:00", "x7:10", "x7:20", "x7:30"])

            // A new map replaces the marks rather than adding to them.
            const next = chartMap(5, 1, 1430)
            next.lower = 1420
            next.upper = 1450
            next.marks = [{value: 1420, label: "23:40"}, {value: 1435, label: "23:55"},
                          {value: 1450, label: "0:10"}]
            chart.chart = next
            compare(plot.axisY.min, 1420)
            compare(plot.axisY.max, 1450)
            compare(texts(chart, "valueLabels"), ["23:40", "23:55", "0:10"])
            verify(findChild(chart, "line0") !== null)
            compare(findChild(chart, "line1"), null)
        }

        function test_single_point_is_inside_the_dates() {
            const chart = make(chartMap(1, 1, 425))
            const at = chart.position(firstDate, 425)
            const plot = findChild(chart, "plot")
            verify(at.x > plot.plotArea.x && at.x < plot.plotArea.x + plot.plotArea.width)
        }

        function test_selection_data() {
            return [
                {tag: "drag in the middle", index: 5, drag: true},
                {tag: "hold at the right edge", index: 9, drag: false},
                {tag: "drag at the left edge", index: 0, drag: true},
            ]
        }
        // The card of the date under the finger, inside the chart, until the finger lifts.
        function test_selection(data) {
            const chart = make(chartMap(10, 1, 425))
            const plot = findChild(chart, "plot")
            const asked = []
            chart.selectionWanted.connect(date => {
                asked.push(date)
                const index = Math.max(0, Math.min(9, Math.round((date - firstDate) / day)))
                chart.selection = {visible: true, x: firstDate + index * day, dateLabel: "lun 2 mar",
                                   rows: [{value: "7:05", color: "#2A78D6", weekdayName: "lunes"},
                                          {value: "7:06", color: "", weekdayName: ""}]}
            })
            const card = findChild(chart, "selectionCard")
            const rule = findChild(chart, "selectionRule")
            const target = firstDate + data.index * day
            const at = chart.position(target, 425)
            const fingerY = plot.plotArea.y + 2 // near the top

            if (data.drag) {
                const from = at.x + (data.index === 0 ? 12 : -12)
                mousePress(chart, from, fingerY)
                mouseMove(chart, (from + at.x) / 2, fingerY, -1, Qt.LeftButton)
                mouseMove(chart, at.x, fingerY, -1, Qt.LeftButton)
            } else {
                mousePress(chart, at.x, fingerY)
                tryVerify(() => asked.length > 0, 5000, "holding selects")
            }
            // The finger's date, to within a pixel.
            const msPerPixel = (10 + 1) * day / plot.plotArea.width
            verify(Math.abs(asked[asked.length - 1] - target) <= 1.5 * msPerPixel,
                   "asked for " + new Date(asked[asked.length - 1]).toISOString())
            verify(card.visible && rule.visible)
            fuzzyCompare(rule.x, at.x, 1)
            compare(rule.height, plot.plotArea.height)
            tryVerify(() => card.width > 40 && card.height > 40, 5000, "the card is laid out")
            verify(card.x >= 0 && card.x + card.width <= chart.width, "card x " + card.x)
            verify(card.y >= 0 && card.y + card.height <= chart.height, "card y " + card.y)
            if (data.index === 5)
                fuzzyCompare(card.x + card.width / 2, rule.x, 1)

            mouseRelease(chart, at.x, fingerY)
            verify(!chart.selection.visible)
            verify(!card.visible && !rule.visible)
        }

        // New data while the finger holds a date (the screen's 5-second refresh) keeps its card,
        // and drops it once the date has no points.
        function test_selection_survives_a_refresh() {
            const chart = make(chartMap(10, 1, 425))
            let points = 10
            chart.selectionWanted.connect(date => {
                const index = Math.round((date - firstDate) / day)
                chart.selection = {visible: index < points, x: firstDate + index * day,
                                   dateLabel: "jue 5 mar",
                                   rows: [{value: "7:05", color: "#EB6834", weekdayName: ""}]}
            })
            const at = chart.position(firstDate + 3 * day, 425)
            mousePress(chart, at.x - 12, at.y)
            mouseMove(chart, at.x, at.y, -1, Qt.LeftButton)
            verify(chart.selection.visible)

            chart.chart = chartMap(10, 1, 425)
            verify(chart.selection.visible, "an equal chart keeps the card")
            verify(findChild(chart, "selectionCard").visible)

            points = 3
            chart.chart = chartMap(3, 1, 425)
            verify(!chart.selection.visible)
            mouseRelease(chart, at.x, at.y)
        }

        // A card that the caller reports as not visible shows nothing.
        function test_hidden_card() {
            const chart = make(chartMap(10, 1, 425))
            chart.selectionWanted.connect(
                date => chart.selection = {visible: false, x: date, dateLabel: "", rows: []})
            const at = chart.position(firstDate + 4 * day, 425)
            mousePress(chart, at.x - 12, at.y)
            mouseMove(chart, at.x, at.y, -1, Qt.LeftButton)
            verify(!findChild(chart, "selectionCard").visible)
            mouseRelease(chart, at.x, at.y)
        }
    }
}
