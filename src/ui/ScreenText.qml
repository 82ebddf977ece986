import QtQuick
import Albrisa

// A text as the user reads it, given to screen readers with its role: the same words, or
// `spoken` where the screen's words need more (a number's unit). Hidden, or under a pop-up, it
// is not read.
Text {
    property string spoken: text
    property bool heading: false

    Accessible.role: heading ? Accessible.Heading : Accessible.StaticText
    Accessible.name: spoken
    Accessible.ignored: !visible || spoken.length === 0 || PageCover.hidden
}
