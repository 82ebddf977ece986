pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Albrisa

// The trend charts: the weekdays to draw (split by weekday), one chart per measure, and the
// plotted values under "Ver datos".
ColumnLayout {
    id: sections

    required property StatsScreenModel model
    // The Flickable the sections scroll in: charts out of its view are not drawn.
    property Flickable viewport: null
    // The model's sections while shown; kept while hidden, so the charts stay made.
    property statsEvolution evolution
    // Drawn by a section whose data the evolution no longer has, until the section goes.
    property trendChartData noChart
    property dataRow noRow

    function follow() {
        if (sections.visible)
            sections.evolution = sections.model.evolution
    }
    Connections {
        target: sections.model
        function onChanged() {
            sections.follow()
        }
    }
    onVisibleChanged: follow()
    Component.onCompleted: follow()

    spacing: 28

    FormSection {
        visible: sections.evolution.pickerVisible
        header: sections.evolution.pickerHeader
        FormRow {
            WeekdayPicker {
                Layout.fillWidth: true
                model: sections.model.weekdayPicker
            }
        }
    }

    FormSection {
        visible: sections.evolution.noWakes
        FormRow {
            ScreenText {
                Layout.fillWidth: true
                text: sections.evolution.noWakesText
                color: Theme.secondary
                font.family: Theme.textFamily
                font.pixelSize: Theme.body
                wrapMode: Text.WordWrap
            }
        }
    }

    Repeater {
        // Counted, not listed: the charts stay while their data change.
        model: sections.evolution.charts.length
        delegate: FormSection {
            id: chartSection
            required property int index
            readonly property trendChartData modelData: sections.evolution.charts[index]
                                                        ?? sections.noChart
            header: modelData.title
            headerSymbol: modelData.symbol
            footer: modelData.footer
            Item {
                id: chartBox
                Layout.fillWidth: true
                implicitHeight: 240 + 16
                // Drawing a chart costs several milliseconds; one out of view waits until it
                // scrolls in.
                readonly property bool inView: {
                    const view = sections.viewport
                    if (view === null)
                        return true
                    // Re-placed with the data and when the form lays the sections out again.
                    sections.evolution
                    chartSection.y
                    sections.parent?.y
                    const top = chartBox.mapToItem(view.contentItem, 0, 0).y
                    return top + height > view.contentY && top < view.contentY + view.height
                }
                TrendChart {
                    id: trendChart
                    visible: chartBox.inView
                    objectName: "trendChart" + chartSection.index
                    anchors.fill: parent
                    anchors.topMargin: 8
                    anchors.bottomMargin: 8
                    chart: chartSection.modelData
                    onSelectionWanted: dateMs => trendChart.selection =
                                       sections.model.selection(chartSection.index, dateMs)
                }
            }
        }
    }

    DisclosureSection {
        id: data
        objectName: "dataRows"
        visible: !sections.evolution.noWakes
        title: sections.evolution.dataTitle
        ownsState: false
        expanded: sections.model.dataExpanded
        onToggled: wanted => sections.model.dataExpanded = wanted
        footer: sections.evolution.dataFooter
        Repeater {
            model: sections.evolution.dataRows.length
            delegate: FormRow {
                id: row
                required property int index
                readonly property dataRow modelData: sections.evolution.dataRows[index]
                                                     ?? sections.noRow
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    ScreenText {
                        Layout.fillWidth: true
                        text: row.modelData.label
                        font.family: Theme.textFamily
                        font.pixelSize: Theme.body
                        wrapMode: Text.WordWrap
                    }
                    ScreenText {
                        visible: row.modelData.detail.length > 0
                        text: row.modelData.detail
                        color: Theme.secondary
                        font.family: Theme.textFamily
                        font.pixelSize: Theme.caption
                    }
                }
                MeasureValues {
                    lines: row.modelData.values
                }
            }
        }
    }
}
