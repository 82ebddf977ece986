pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Albrisa

// The summary of a set of wakes: their count, one section per measure with its average and
// percentiles, and what a percentile is.
ColumnLayout {
    id: sections

    required property statsSummary summary
    // Drawn by a section whose data the summary no longer has, until the section goes.
    property statsMeasure noMeasure
    property statsPercentile noPercentile

    spacing: 28

    FormSection {
        footer: sections.summary.footer
        ValueRow {
            label: sections.summary.countLabel
            value: sections.summary.count
        }
    }

    Repeater {
        // Counted, not listed: the sections stay while their figures change.
        model: sections.summary.measures.length
        delegate: FormSection {
            id: measure
            required property int index
            readonly property statsMeasure modelData: sections.summary.measures[index]
                                                      ?? sections.noMeasure
            header: modelData.title
            headerSymbol: modelData.symbol
            footer: modelData.description
            FormRow {
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    Layout.bottomMargin: 8
                    spacing: 2
                    ScreenText {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: measure.modelData.average
                        font.family: Theme.numberFamily
                        font.pixelSize: 44
                        font.weight: Font.DemiBold
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 22
                    }
                    ScreenText {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: measure.modelData.averageCaption
                        color: Theme.secondary
                        font.family: Theme.textFamily
                        font.pixelSize: Theme.subheadline
                    }
                }
            }
            Repeater {
                model: 3
                delegate: FormRow {
                    id: percentile
                    required property int index
                    readonly property statsPercentile modelData:
                        measure.modelData.percentiles[index] ?? sections.noPercentile
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        ScreenText {
                            Layout.fillWidth: true
                            text: percentile.modelData.title
                            font.family: Theme.textFamily
                            font.pixelSize: Theme.body
                        }
                        ScreenText {
                            Layout.fillWidth: true
                            text: percentile.modelData.caption
                            color: Theme.secondary
                            font.family: Theme.textFamily
                            font.pixelSize: Theme.caption
                            wrapMode: Text.WordWrap
                        }
                    }
                    ScreenText {
                        text: percentile.modelData.value
                        font.family: Theme.numberFamily
                        font.pixelSize: Theme.body
                    }
                }
            }
        }
    }

    DisclosureSection {
        title: sections.summary.helpTitle
        FormRow {
            ScreenText {
                Layout.fillWidth: true
                Layout.topMargin: 4
                Layout.bottomMargin: 4
                text: sections.summary.help
                color: Theme.secondary
                font.family: Theme.textFamily
                font.pixelSize: Theme.callout
                wrapMode: Text.WordWrap
            }
        }
    }
}
