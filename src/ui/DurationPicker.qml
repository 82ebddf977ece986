import QtQuick
import Albrisa
import QtQuick.Controls
import QtQuick.Layouts

// The challenge's duration: a menu of the twelve durations, the chosen one beside the title.
ColumnLayout {
    id: picker

    required property var model

    spacing: 8
    enabled: picker.model.enabled

    RowLayout {
        Layout.fillWidth: true
        Layout.fillHeight: false
        SymbolLabel {
            Layout.fillWidth: true
            symbol: picker.model.symbol
            text: picker.model.title
            color: picker.enabled ? "black" : Theme.secondary
        }
        AbstractButton {
            id: chooser
            text: picker.model.selectedLabel
            Accessible.name: picker.model.title + ": " + text
            onClicked: menu.open()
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
            Menu {
                id: menu
                Repeater {
                    model: picker.model.options
                    delegate: MenuItem {
                        required property int index
                        required property string modelData
                        text: modelData
                        checkable: true
                        checked: index === picker.model.selectedIndex
                        onTriggered: picker.model.select(index)
                    }
                }
            }
        }
    }
    Text {
        Layout.fillWidth: true
        Layout.bottomMargin: 4
        text: picker.model.footnote
        color: Theme.secondary
        font.family: Theme.textFamily
        font.pixelSize: Theme.footnote
        wrapMode: Text.WordWrap
    }
}
