pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Albrisa

// The hour, minute and day-period wheels of a time picker, over the page; OK writes the pick.
// Tab moves between the wheels.
Popup {
    id: wheels

    required property TimePickerModel model

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    visible: true
    padding: 16
    onOpened: {
        hours.show(wheels.model.hourIndex)
        minutes.show(wheels.model.minuteIndex)
        period.show(Math.max(0, wheels.model.periodIndex))
    }
    background: Rectangle {
        radius: 14
        color: Theme.cell
    }
    // The one child sizes the pop-up.
    ColumnLayout {
        spacing: 12
        ScreenText {
            Layout.alignment: Qt.AlignHCenter
            text: wheels.model.title
            font.family: Theme.textFamily
            font.pixelSize: Theme.headline
            font.weight: Font.DemiBold
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            TimeWheel {
                id: hours
                model: wheels.model.hourLabels
                focus: true
            }
            Text {
                text: ":"
                font.pixelSize: Theme.title2
            }
            TimeWheel {
                id: minutes
                model: wheels.model.minuteLabels
            }
            TimeWheel {
                id: period
                visible: wheels.model.uses12Hour
                model: wheels.model.periodLabels
                visibleItemCount: 3
                wrap: false
            }
        }
        PlainButton {
            Layout.alignment: Qt.AlignHCenter
            text: Texts.okKey
            onClicked: {
                wheels.model.pick(hours.currentIndex, minutes.currentIndex,
                                  wheels.model.uses12Hour ? period.currentIndex
                                                          : wheels.model.periodIndex)
                wheels.close()
            }
        }
    }
}
