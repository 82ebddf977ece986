import QtQuick
import Albrisa

// A button with no look of its own: as large as its content and padding, or its background.
// Keyboard focus shows as a ring around it. Made of plain items, so that a screen of buttons
// loads no controls library.
Item {
    id: bare

    property string text
    // Laid out inside the padding; the background fills the button, under it.
    property Item contentItem: null
    property Item background: null
    property real padding: 0
    property real leftPadding: padding
    property real rightPadding: padding
    property real topPadding: padding
    property real bottomPadding: padding
    // Qt.StrongFocus: taken by Tab and by a press; Qt.NoFocus: never.
    property int focusPolicy: Qt.StrongFocus

    // An on/off button (a switch, a day, one choice of several) sets `checkable` and binds
    // `isOn`: `checked` follows it, and screen readers read it as a check box with its state;
    // a click never flips it.
    property bool checkable: false
    property bool isOn: false
    readonly property bool checked: isOn

    readonly property bool pressed: pointer.pressed || keyDown
    // Focus that came from the keyboard, which the ring shows; a press gives focus unshown.
    readonly property bool visualFocus: activeFocus && !focusFromPointer

    signal clicked

    property bool keyDown: false
    property bool focusFromPointer: false

    implicitWidth: Math.max(background ? background.implicitWidth : 0,
                            (contentItem ? contentItem.implicitWidth : 0) + leftPadding
                            + rightPadding)
    implicitHeight: Math.max(background ? background.implicitHeight : 0,
                             (contentItem ? contentItem.implicitHeight : 0) + topPadding
                             + bottomPadding)
    activeFocusOnTab: (focusPolicy & Qt.TabFocus) !== 0

    Accessible.role: checkable ? Accessible.CheckBox : Accessible.Button
    Accessible.name: text
    Accessible.checkable: checkable
    Accessible.checked: checked
    Accessible.focusable: focusPolicy !== Qt.NoFocus
    Accessible.focused: activeFocus
    // Qt 6.4 tells screen readers nothing of a Qt Quick item's enabled state: a control that
    // does not answer (locked, or waiting on a ring) says so in its description.
    Accessible.description: bare.enabled ? "" : Texts.unavailable
    // Hidden, under a hidden screen or a pop-up, it is out of screen readers' reach.
    Accessible.ignored: !visible || PageCover.hidden
    // A screen reader's press or toggle is a click.
    Accessible.onPressAction: {
        if (enabled)
            clicked()
    }
    Accessible.onToggleAction: {
        if (enabled)
            clicked()
    }

    // Adopted once made, then again when either is replaced.
    Component.onCompleted: {
        adopt()
        backgroundChanged.connect(adopt)
        contentItemChanged.connect(adopt)
    }
    function adopt() {
        if (background) {
            background.parent = bare
            background.z = -1
            background.width = Qt.binding(() => bare.width)
            background.height = Qt.binding(() => bare.height)
        }
        if (contentItem) {
            contentItem.parent = bare
            contentItem.x = Qt.binding(() => bare.leftPadding)
            contentItem.y = Qt.binding(() => bare.topPadding)
            contentItem.width = Qt.binding(
                        () => Math.max(0, bare.width - bare.leftPadding - bare.rightPadding))
            contentItem.height = Qt.binding(
                        () => Math.max(0, bare.height - bare.topPadding - bare.bottomPadding))
        }
    }

    onActiveFocusChanged: {
        if (!activeFocus) {
            focusFromPointer = false
            keyDown = false
        }
    }
    // Space (or Select) clicks on release, as the platform's buttons do.
    Keys.onPressed: event => {
        if ((event.key === Qt.Key_Space || event.key === Qt.Key_Select) && !event.isAutoRepeat) {
            keyDown = true
            event.accepted = true
        }
    }
    Keys.onReleased: event => {
        if ((event.key === Qt.Key_Space || event.key === Qt.Key_Select) && keyDown
                && !event.isAutoRepeat) {
            keyDown = false
            event.accepted = true
            clicked()
        }
    }

    MouseArea {
        id: pointer
        z: 1
        anchors.fill: parent
        onPressed: {
            if (bare.focusPolicy & Qt.ClickFocus) {
                bare.focusFromPointer = true
                bare.forceActiveFocus(Qt.MouseFocusReason)
            }
        }
        onClicked: bare.clicked()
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
