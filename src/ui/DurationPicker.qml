pragma ComponentBehavior: Bound
import QtQuick
import Albrisa
import QtQuick.Layouts

// The challenge's duration: a menu of the twelve durations, the chosen one beside the title.
ColumnLayout {
    id: picker

    required property DurationPickerModel model

    spacing: 8
    enabled: picker.model.enabled

    RowLayout {
        Layout.fillWidth: true
        Layout.fillHeight: false
        SymbolLabel {
            readable: false
            Layout.fillWidth: true
            symbol: picker.model.symbol
            text: picker.model.title
            color: picker.enabled ? "black" : Theme.secondary
        }
        BareButton {
            id: chooser
            objectName: "durationChooser"
            text: picker.model.selectedLabel
            Accessible.name: picker.model.title + ": " + text
            onClicked: menu.show()
            contentItem: RowLayout {
                spacing: 4
                Text {
                    text: chooser.text
                    color: picker.enabled ? Theme.orange : Theme.secondary
                    font.family: Theme.textFamily
                    font.pixelSize: Theme.body
                }
                Text {
                    text: Symbols.glyph("chevron.up.chevron.down")
                    color: picker.enabled ? Theme.orange : Theme.secondary
                    font.family: Symbols.family
                    font.pixelSize: Theme.body
                }
            }
            // Made only when asked for, and gone once closed.
            Loader {
                id: menu
                PageCover.showing: item !== null
                function show() {
                    setSource("DurationMenu.qml", {model: picker.model, parent: chooser})
                }
                // Opened once it has its parent: Qt 6.8 refuses to show a menu without one.
                // Closed, the menu goes and the focus comes back to the duration. The menu
                // closes as its scene is torn down too, when `menu` is already gone.
                onLoaded: {
                    const options = item as DurationMenu
                    options.closed.connect(() => {
                                               if (menu) {
                                                   menu.source = ""
                                                   chooser.forceActiveFocus()
                                               }
                                           })
                    options.open()
                }
            }
        }
    }
    ScreenText {
        Layout.fillWidth: true
        Layout.bottomMargin: 4
        text: picker.model.footnote
        color: Theme.secondary
        font.family: Theme.textFamily
        font.pixelSize: Theme.footnote
        wrapMode: Text.WordWrap
    }
}
