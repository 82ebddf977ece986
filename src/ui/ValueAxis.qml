import QtQml
import Albrisa

// A plot's value axis: its range and the labelled marks on it.
QtObject {
    property real min: 0
    property real max: 1
    property list<chartMark> marks
}
