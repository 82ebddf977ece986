import QtQuick
import Albrisa
import QtQuick.Controls
import QtQuick.Layouts

// A titled time in the user's 12- or 24-hour convention; tapping it opens wheels whose pick
// writes only the hour and minute.
RowLayout {
    id: picker

    required property var model

    enabled: picker.model.enabled
    spacing: 10

    Text {
        Layout.fillWidth: true
        text: picker.model.title
        color: picker.enabled ? "black" : Theme.secondary
        font.family: Theme.textFamily
        font.pixelSize: Theme.body
        wrapMode: Text.WordWrap
    }
    AbstractButton {
        id: shown
        text: picker.model.text
        Accessible.name: picker.model.accessibleName
        opacity: picker.enabled ? 1 : 0.5
        onClicked: wheels.open()
        background: Rectangle {
            radius: 6
            color: Qt.rgba(0.46, 0.46, 0.5, 0.12)
        }
        padding: 6
        leftPadding: 11
        rightPadding: 11
        contentItem: Text {
            text: shown.text
            font.family: Theme.numberFamily
            font.pixelSize: Theme.body
        }
    }

    Popup {
        id: wheels
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        padding: 16
        onOpened: {
            hours.currentIndex = picker.model.hourIndex
            minutes.currentIndex = picker.model.minuteIndex
            period.currentIndex = Math.max(0, picker.model.periodIndex)
        }
        background: Rectangle {
            radius: 14
            color: Theme.cell
        }
        contentItem: ColumnLayout {
            spacing: 12
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: picker.model.title
                font.family: Theme.textFamily
                font.pixelSize: Theme.headline
                font.weight: Font.DemiBold
            }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                Tumbler {
                    id: hours
                    model: picker.model.hourLabels
                    visibleItemCount: 5
                }
                Text {
                    text: ":"
                    font.pixelSize: Theme.title2
                }
                Tumbler {
                    id: minutes
                    model: picker.model.minuteLabels
                    visibleItemCount: 5
                }
                Tumbler {
                    id: period
                    visible: picker.model.uses12Hour
                    model: picker.model.periodLabels
                    visibleItemCount: 3
                    wrap: false
                }
            }
            PlainButton {
                Layout.alignment: Qt.AlignHCenter
                text: Texts.okKey
                font.weight: Font.DemiBold
                onClicked: {
                    picker.model.pick(hours.currentIndex, minutes.currentIndex,
                                      picker.model.uses12Hour ? period.currentIndex : picker.model.periodIndex)
                    wheels.close()
                }
            }
        }
    }
}
