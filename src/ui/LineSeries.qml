pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Albrisa

// One series on a TrendPlot: a line through its points and its symbol on each.
Item {
    id: series

    property TrendPlot plot: null
    property string name
    property color color
    property real lineWidth: 2
    property int capStyle: Qt.RoundCap
    // A list of QPointF or [{ x, y }], x in ms since the epoch.
    property var points: []
    // A ChartSymbol name; empty draws the line alone.
    property string pointSymbol: ""
    property int symbolSize: 8
    readonly property int count: ChartGeometry.count(points)

    anchors.fill: parent

    readonly property var positions: ChartGeometry.positions(
        points, plot.plotArea, plot.axisX.minTime, plot.axisX.maxTime,
        plot.axisY.min, plot.axisY.max)

    Shape {
        anchors.fill: parent
        antialiasing: true
        ShapePath {
            strokeColor: series.color
            strokeWidth: series.lineWidth
            capStyle: series.capStyle
            // Round joins on a dense series make the stroke several times dearer to fill, for
            // a pixel's difference at sharp peaks.
            joinStyle: ShapePath.BevelJoin
            fillColor: "transparent"
            PathPolyline {
                path: series.positions
            }
        }
    }
    PointSymbols {
        anchors.fill: parent
        visible: series.pointSymbol !== ""
        // A QPolygonF, handed on unconverted; the QML tooling does not know the type.
        positions: series.positions // qmllint disable type
        symbol: series.pointSymbol
        color: series.color
        symbolSize: series.symbolSize
    }
}
