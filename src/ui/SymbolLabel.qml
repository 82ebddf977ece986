import QtQuick
import Albrisa
import QtQuick.Layouts

// A label with a leading symbol, as the forms show them. Placed by hand rather than by a
// layout: the text's height follows the lines it wraps to at whatever width it is given, also
// when the text, the symbol or the width change after the first layout.
Item {
    id: label

    property string symbol: ""
    property string text: ""
    property color color: "black"
    property color symbolColor: Theme.orange
    property int pixelSize: Theme.body
    // Read by screen readers, as a heading or not; off where a control already says the same.
    property bool readable: true
    property bool heading: false

    // Where the text starts: after the symbol and a gap, or at the edge without a symbol.
    readonly property real textX: label.symbol.length > 0 ? label.pixelSize + 7 + 10 : 0

    // As tall as its text, also inside a column that has height to spare.
    Layout.fillHeight: false
    implicitWidth: textX + title.implicitWidth
    implicitHeight: Math.max(glyph.height, title.height)

    Text {
        id: glyph
        width: label.symbol.length > 0 ? label.pixelSize + 7 : 0
        height: title.font.pixelSize * 1.25
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignHCenter
        text: Symbols.glyph(label.symbol)
        font.family: Symbols.family
        font.pixelSize: label.pixelSize + 5
        color: label.symbolColor
    }
    ScreenText {
        id: title
        x: label.textX
        width: Math.max(0, label.width - label.textX)
        text: label.text
        color: label.color
        font.family: Theme.textFamily
        font.pixelSize: label.pixelSize
        wrapMode: Text.WordWrap
        spoken: label.readable ? label.text : ""
        heading: label.heading
    }
}
