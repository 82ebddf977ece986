import QtQuick

// A text button without a frame or pressed styling of its own.
BareButton {
    id: button

    property color textColor: Theme.orange
    property int pixelSize: Theme.body

    Accessible.name: text
    padding: 4
    contentItem: Text {
        text: button.text
        color: button.enabled ? button.textColor : Theme.secondary
        font.family: Theme.textFamily
        font.pixelSize: button.pixelSize
    }
}
