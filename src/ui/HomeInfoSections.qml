pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Albrisa

// The lower half of the home form: alarm volume, app signature, statistics, last wakes, help
// and build name. It draws `model`.
ColumnLayout {
    id: info

    required property HomeInfoModel model

    spacing: 28

    FormSection {
        header: Texts.volumeHeader
        footer: Texts.volumeFooter
        FormRow {
            ColumnLayout {
                Layout.fillWidth: true
                Layout.topMargin: 4
                Layout.bottomMargin: 4
                spacing: 10
                SymbolLabel {
                    visible: info.model.volumeWarningVisible
                    Layout.fillWidth: true
                    symbol: "exclamationmark.triangle.fill"
                    text: Texts.volumeWarning
                    color: Theme.orange
                    pixelSize: Theme.callout
                }
                Repeater {
                    model: info.model.volumeLines
                    delegate: ScreenText {
                        required property string modelData
                        Layout.fillWidth: true
                        text: modelData
                        font.family: Theme.textFamily
                        font.pixelSize: Theme.callout
                        wrapMode: Text.WordWrap
                    }
                }
            }
        }
    }

    FormSection {
        visible: info.model.signatureVisible
        header: Texts.signatureHeader
        footer: Texts.signatureFooter
        ValueRow {
            label: Texts.expiresLabel
            value: info.model.expiresText
        }
        FormRow {
            visible: info.model.signatureWarningVisible
            SymbolLabel {
                Layout.fillWidth: true
                symbol: "exclamationmark.triangle.fill"
                text: Texts.signatureWarning
                color: Theme.orange
            }
        }
    }

    FormSection {
        footer: info.model.statisticsFooter
        FormRow {
            BareButton {
                Layout.fillWidth: true
                Accessible.name: Texts.statisticsLabel
                onClicked: info.model.openStatistics()
                contentItem: RowLayout {
                    spacing: 8
                    SymbolLabel {
                        readable: false
                        Layout.fillWidth: true
                        symbol: "chart.xyaxis.line"
                        text: Texts.statisticsLabel
                    }
                    Text {
                        text: info.model.statisticsAverage
                        color: Theme.secondary
                        font.family: Theme.numberFamily
                        font.pixelSize: Theme.body
                    }
                    Text {
                        text: "›"
                        color: Theme.secondary
                        font.pixelSize: Theme.title2
                    }
                }
            }
        }
    }

    FormSection {
        visible: info.model.lastWakesVisible
        header: Texts.lastWakesHeader
        Repeater {
            model: info.model.lastWakes
            delegate: FormRow {
                id: wake
                required property int index
                required property string title
                required property string detail
                required property string sound
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    ScreenText {
                        Layout.fillWidth: true
                        text: wake.title
                        font.family: Theme.textFamily
                        font.pixelSize: Theme.body
                        wrapMode: Text.WordWrap
                    }
                    ScreenText {
                        Layout.fillWidth: true
                        text: wake.detail
                        color: Theme.secondary
                        font.family: Theme.textFamily
                        font.pixelSize: Theme.footnote
                        wrapMode: Text.WordWrap
                    }
                    SymbolLabel {
                        visible: wake.sound.length > 0
                        Layout.fillWidth: true
                        symbol: "music.note"
                        text: wake.sound
                        color: Theme.secondary
                        symbolColor: Theme.secondary
                        pixelSize: Theme.footnote
                    }
                }
            }
        }
    }

    FormSection {
        FormRow {
            BareButton {
                Layout.fillWidth: true
                Accessible.name: Texts.helpTitle
                Accessible.role: Accessible.ButtonDropDown
                onClicked: info.model.helpExpanded = !info.model.helpExpanded
                contentItem: RowLayout {
                    Text {
                        Layout.fillWidth: true
                        text: Texts.helpTitle
                        font.family: Theme.textFamily
                        font.pixelSize: Theme.body
                    }
                    Text {
                        text: "›"
                        rotation: info.model.helpExpanded ? 90 : 0
                        color: Theme.orange
                        font.pixelSize: Theme.title2
                    }
                }
            }
        }
        FormRow {
            visible: info.model.helpExpanded
            ColumnLayout {
                Layout.fillWidth: true
                Layout.topMargin: 4
                Layout.bottomMargin: 4
                spacing: 10
                Repeater {
                    model: info.model.helpItems
                    delegate: ScreenText {
                        required property string modelData
                        Layout.fillWidth: true
                        text: modelData
                        font.family: Theme.textFamily
                        font.pixelSize: Theme.callout
                        wrapMode: Text.WordWrap
                    }
                }
            }
        }
    }

    FormSection {
        ValueRow {
            label: Texts.buildLabel
            value: info.model.buildName
        }
    }
}
