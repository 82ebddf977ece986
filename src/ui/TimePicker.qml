pragma ComponentBehavior: Bound
import QtQuick
import Albrisa
import QtQuick.Layouts

// A titled time in the user's 12- or 24-hour convention; tapping it opens wheels whose pick
// writes only the hour and minute.
RowLayout {
    id: picker

    required property TimePickerModel model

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
    BareButton {
        id: shown
        objectName: "timeButton"
        text: picker.model.text
        Accessible.name: picker.model.accessibleName
        opacity: picker.enabled ? 1 : 0.5
        onClicked: wheels.show()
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

    // The wheels are made only when asked for, and gone once closed; their file (and the
    // controls it needs) is read only then.
    Loader {
        id: wheels
        PageCover.showing: item !== null
        function show() {
            setSource("TimeWheels.qml", {model: picker.model})
        }
        // Closed, the pop-up goes and the focus comes back to the time.
        onLoaded: (item as TimeWheels).closed.connect(() => {
                                                          wheels.source = ""
                                                          shown.forceActiveFocus()
                                                      })
    }
}
