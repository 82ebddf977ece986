import QtQuick
import Albrisa
import QtQuick.Layouts

// A label with a leading symbol, as the forms show them.
RowLayout {
    id: label

    property string symbol: ""
    property string text: ""
    property color color: "black"
    property color symbolColor: Theme.orange
    property int pixelSize: Theme.body
    // Read by screen readers, as a heading or not; off where a control already says the same.
    property bool readable: true
    property bool heading: false

    // As tall as its text, also inside a column that has height to spare.
    Layout.fillHeight: false

    // The symbol keeps its place in the row even without one, so the row never relays out.
    spacing: label.symbol.length > 0 ? 10 : 0

    Text {
        Layout.alignment: Qt.AlignTop
        Layout.preferredWidth: label.symbol.length > 0 ? label.pixelSize + 7 : 0
        Layout.preferredHeight: title.font.pixelSize * 1.25
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignHCenter
        text: Symbols.glyph(label.symbol)
        font.family: Symbols.family
        font.pixelSize: label.pixelSize + 5
        color: label.symbolColor
    }
    ScreenText {
        id: title
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        text: label.text
        color: label.color
        font.family: Theme.textFamily
        font.pixelSize: label.pixelSize
        wrapMode: Text.WordWrap
        spoken: label.readable ? label.text : ""
        heading: label.heading
    }
}
