pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Albrisa

// The hour, minute and day-period wheels of a time picker, over the page; OK writes the pick.
// It holds the keyboard while open: the hours take the focus, Tab and Shift+Tab cycle through
// the wheels and OK, Return writes the pick, Escape closes it without writing.
Popup {
    id: wheels

    required property TimePickerModel model

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    // Named on its frame, as the notice is (NoticeAlert.qml).
    Component.onCompleted: wheels.contentItem.parent.Accessible.name = Qt.binding(() => wheels.model.title)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    visible: true
    padding: 16
    onOpened: {
        hours.show(wheels.model.hourIndex)
        minutes.show(wheels.model.minuteIndex)
        period.show(Math.max(0, wheels.model.periodIndex))
        hours.forceActiveFocus(Qt.PopupFocusReason)
    }

    function pick() {
        wheels.model.pick(hours.currentIndex, minutes.currentIndex,
                          wheels.model.uses12Hour ? period.currentIndex : wheels.model.periodIndex)
        wheels.close()
    }
    // The next (or, backwards, the previous) of the shown wheels and OK, around.
    function moveFocus(forward) {
        const all = [hours, minutes, period, ok]
        let stops = []
        let at = -1
        for (let i = 0; i < all.length; ++i) {
            if (!all[i].visible)
                continue
            if (all[i].activeFocus)
                at = stops.length
            stops.push(all[i])
        }
        const next = (at + (forward ? 1 : -1) + stops.length) % stops.length
        stops[next].forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
    }
    background: Rectangle {
        radius: 14
        color: Theme.cell
    }
    // The one child sizes the pop-up.
    ColumnLayout {
        spacing: 12
        Keys.onTabPressed: wheels.moveFocus(true)
        Keys.onBacktabPressed: wheels.moveFocus(false)
        Keys.onReturnPressed: wheels.pick()
        Keys.onEnterPressed: wheels.pick()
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
                objectName: "hours"
                name: Texts.hoursWheel
                model: wheels.model.hourLabels
                focus: true
            }
            Text {
                text: ":"
                font.pixelSize: Theme.title2
            }
            TimeWheel {
                id: minutes
                objectName: "minutes"
                name: Texts.minutesWheel
                model: wheels.model.minuteLabels
            }
            TimeWheel {
                id: period
                objectName: "period"
                name: Texts.periodWheel
                visible: wheels.model.uses12Hour
                model: wheels.model.periodLabels
                visibleItemCount: 3
                wrap: false
            }
        }
        PlainButton {
            id: ok
            Layout.alignment: Qt.AlignHCenter
            text: Texts.okKey
            focusPolicy: Qt.StrongFocus
            onClicked: wheels.pick()
        }
    }
}
