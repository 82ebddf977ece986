pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Albrisa

// The statistics screen: the three choices, then the empty state, the summary, the weekday
// list or the trend charts. It draws `model`.
StatsPage {
    id: stats
    objectName: "statsView"

    required property StatsScreenModel model
    signal weekdayChosen(int weekday)
    // Drawn by a row whose data the model no longer has, until the row goes.
    property weekdayRow noWeekdayRow

    title: Texts.statsTitle
    backTitle: Texts.homeTitle

    // A change leaves script garbage behind, and the engine sweeps it (2-3 ms over a long history)
    // whenever an allocation finds the heap full, often inside a later change's frame. Swept while
    // the screen is idle after a change instead, the heap has room for the next one.
    Timer {
        id: idleSweep
        interval: 200
        onTriggered: gc()
    }
    Connections {
        target: stats.model
        function onChanged() {
            idleSweep.restart()
        }
    }

    FormSection {
        // Counted, not listed: the rows stay while their texts change.
        Repeater {
            model: 3
            delegate: FormRow {
                id: choiceRow
                required property int index
                readonly property statsChoice choice: stats.model.choices[index]
                SegmentedChoice {
                    title: choiceRow.choice.title
                    labels: choiceRow.choice.labels
                    index: choiceRow.choice.index
                    onChosen: option => stats.model.choose(choiceRow.index, option)
                }
            }
        }
    }

    // No wakes in the window.
    FormSection {
        visible: stats.model.content === StatsScreenModel.Empty
        FormRow {
            ColumnLayout {
                Layout.fillWidth: true
                Layout.topMargin: 24
                Layout.bottomMargin: 24
                spacing: 8
                Text {
                    Layout.alignment: Qt.AlignHCenter
                    text: Symbols.glyph("chart.xyaxis.line")
                    font.family: Symbols.family
                    font.pixelSize: 48
                    color: Theme.secondary
                }
                ScreenText {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: Texts.statsEmptyTitle
                    heading: true
                    font.family: Theme.textFamily
                    font.pixelSize: Theme.title2
                    font.bold: true
                }
                ScreenText {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: stats.model.emptyDescription
                    color: Theme.secondary
                    font.family: Theme.textFamily
                    font.pixelSize: Theme.callout
                    wrapMode: Text.WordWrap
                }
            }
        }
    }

    // Made only while shown (a Repeater of one: a Loader's inline component cannot reach this
    // file's ids).
    Repeater {
        model: stats.model.content === StatsScreenModel.Summary ? 1 : 0
        delegate: SummarySections {
            Layout.fillWidth: true
            summary: stats.model.summary
        }
    }

    // By weekday.
    FormSection {
        visible: stats.model.content === StatsScreenModel.Weekdays
        header: stats.model.weekdays.header
        footer: stats.model.weekdays.footer
        Repeater {
            model: stats.model.content === StatsScreenModel.Weekdays ? 7 : 0
            delegate: FormRow {
                id: day
                required property int index
                readonly property weekdayRow modelData: stats.model.weekdays.rows[index]
                                                        ?? stats.noWeekdayRow
                BareButton {
                    Layout.fillWidth: true
                    enabled: day.modelData.hasData
                    Accessible.name: day.modelData.name
                    onClicked: stats.weekdayChosen(day.modelData.weekday)
                    contentItem: RowLayout {
                        spacing: 8
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Text {
                                text: day.modelData.name
                                font.family: Theme.textFamily
                                font.pixelSize: Theme.body
                            }
                            Text {
                                visible: day.modelData.hasData
                                text: day.modelData.detail
                                color: Theme.secondary
                                font.family: Theme.textFamily
                                font.pixelSize: Theme.caption
                            }
                        }
                        MeasureValues {
                            visible: day.modelData.hasData
                            lines: day.modelData.values
                        }
                        Text {
                            visible: !day.modelData.hasData
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignRight
                            text: day.modelData.detail
                            color: Theme.secondary
                            font.family: Theme.textFamily
                            font.pixelSize: Theme.body
                        }
                        Text {
                            visible: day.modelData.hasData
                            text: Symbols.glyph("chevron.right")
                            font.family: Symbols.family
                            font.pixelSize: 22
                            color: Qt.rgba(0.24, 0.24, 0.26, 0.3)
                        }
                    }
                }
            }
        }
    }

    // Made the first time the charts are chosen, then only hidden: charts are slow to make.
    readonly property bool evolutionShown: stats.model.content === StatsScreenModel.Evolution
    property bool evolutionMade: false
    onEvolutionShownChanged: if (evolutionShown)
                                 evolutionMade = true
    Component.onCompleted: evolutionMade = evolutionShown
    Repeater {
        model: stats.evolutionMade ? 1 : 0
        delegate: EvolutionSections {
            Layout.fillWidth: true
            visible: stats.evolutionShown
            model: stats.model
            viewport: stats.flickable
        }
    }
}
