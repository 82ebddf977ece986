import QtQuick
import QtQuick.Layouts

// One section of the grouped form: an optional header, the rows on a rounded card with
// separators, and an optional footer.
ColumnLayout {
    id: section

    property string header: ""
    // A symbol before the header.
    property string headerSymbol: ""
    property string footer: ""
    default property alias rows: card.data

    Layout.fillWidth: true
    spacing: 6

    SymbolLabel {
        visible: section.header.length > 0
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        symbol: section.headerSymbol
        text: section.header
        color: Theme.secondary
        symbolColor: Theme.secondary
        pixelSize: Theme.footnote
        heading: true
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: card.implicitHeight
        radius: 10
        color: Theme.cell
        ColumnLayout {
            id: card
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 0
        }
    }
    ScreenText {
        visible: section.footer.length > 0
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        text: section.footer
        color: Theme.secondary
        font.family: Theme.textFamily
        font.pixelSize: Theme.footnote
        wrapMode: Text.WordWrap
    }
}
