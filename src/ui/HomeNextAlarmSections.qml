import QtQuick
import QtQuick.Layouts
import Albrisa

// The home form's next-alarm and test sections, below the fold: made after the first frame. It
// draws `model` and forwards every press to it.
ColumnLayout {
    id: sections

    required property HomeScreenModel model

    spacing: 28

    // Next alarm.
    FormSection {
        header: Texts.nextHeader
        footer: sections.model.nextFooter
        FormRow {
            visible: !sections.model.hasNextAlarm
            ScreenText {
                Layout.fillWidth: true
                text: Texts.noNextAlarmText
                color: Theme.secondary
                font.family: Theme.textFamily
                font.pixelSize: Theme.body
                wrapMode: Text.WordWrap
            }
        }
        ValueRow {
            visible: sections.model.hasNextAlarm
            label: Texts.ringsLabel
            value: sections.model.ringsText
        }
        ValueRow {
            visible: sections.model.hasNextAlarm
            label: Texts.remainingLabel
            value: sections.model.remainingText
        }
        ValueRow {
            visible: sections.model.hasNextAlarm && sections.model.hasSound
            label: Texts.soundLabel
            value: sections.model.soundTitle
        }
        FormRow {
            visible: sections.model.hasNextAlarm && sections.model.hasSound
            BareButton {
                Accessible.name: sections.model.preview.text
                onClicked: sections.model.togglePreview()
                contentItem: SymbolLabel {
                    readable: false
                    symbol: sections.model.preview.symbol
                    text: sections.model.preview.text
                    color: Theme.orange
                }
            }
        }
        FormRow {
            visible: sections.model.hasNextAlarm && sections.model.dismissVisible
            BareButton {
                Layout.fillWidth: true
                Accessible.name: sections.model.dismissLabel
                onClicked: sections.model.dismissInAdvance()
                contentItem: SymbolLabel {
                    readable: false
                    symbol: "moon.zzz.fill"
                    text: sections.model.dismissLabel
                    color: Theme.orange
                }
            }
        }
        ValueRow {
            visible: sections.model.dismissedVisible
            label: Texts.dismissedLabel
            value: sections.model.dismissedText
        }
    }

    // Test.
    FormSection {
        footer: Texts.testFooter
        FormRow {
            BareButton {
                id: testButton
                Layout.fillWidth: true
                enabled: sections.model.testEnabled
                Accessible.name: Texts.testButton
                onClicked: sections.model.requestTest()
                contentItem: SymbolLabel {
                    readable: false
                    symbol: "bell.badge.fill"
                    text: Texts.testButton
                    color: testButton.enabled ? Theme.orange : Theme.secondary
                    symbolColor: testButton.enabled ? Theme.orange : Theme.secondary
                }
            }
        }
        ValueRow {
            visible: sections.model.testScheduledVisible
            label: Texts.testScheduledLabel
            value: sections.model.testScheduledText
        }
    }
}
