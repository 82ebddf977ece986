import QtQuick
import QtQuick.Templates as T

// A button with no look of its own: as large as its content and padding, or its background.
// Keyboard focus shows as a ring around it.
T.AbstractButton {
    id: bare

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    // Hidden, or under a hidden screen, it is out of screen readers' reach.
    Accessible.ignored: !visible
    // An on/off button (a switch, a day, one choice of several) sets `checkable` and binds
    // `isOn`: `checked` follows it, and screen readers read it as a check box with its state
    // (Qt's controls set the role and state themselves once accessibility is on, over any
    // given in QML); a click never flips it.
    property bool isOn: false
    checked: isOn
    onToggled: checked = Qt.binding(() => bare.isOn)

    // A screen reader's press is a click.
    Accessible.onPressAction: {
        if (enabled)
            clicked()
    }

    Rectangle {
        objectName: "focusRing"
        z: 10
        anchors.fill: parent
        anchors.margins: -2
        radius: 8
        color: "transparent"
        border.width: 2
        border.color: Theme.orange
        visible: bare.visualFocus
    }
}
