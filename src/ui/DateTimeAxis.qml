import QtQml

// A plot's date axis: its range and as many evenly spaced marks, both ends included, labelled
// in the locale's words.
QtObject {
    property date min
    property date max
    property string labelFormat: "d MMM"
    property int tickCount: 5
    property var locale: Qt.locale()
}
