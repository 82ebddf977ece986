import QtQml

// A plot's date axis: its range and as many evenly spaced marks, both ends included, labelled
// in the locale's words.
QtObject {
    property date min
    property date max
    // The range in ms since the epoch, read once per change: each read of a date property makes
    // a new Date through the C library's local time.
    readonly property real minTime: min.getTime()
    readonly property real maxTime: max.getTime()
    property string labelFormat: "d MMM"
    property int tickCount: 5
    property var locale: Qt.locale()
}
