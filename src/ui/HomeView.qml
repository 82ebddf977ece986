pragma ComponentBehavior: Bound
import QtQuick
import Albrisa
import QtQuick.Layouts

// The home screen: the form titled "Albrisa" with the permission, alarm, next-alarm and test
// sections. It draws `model` and forwards every edit to it.
Rectangle {
    id: home

    property HomeScreenModel model: null
    // The information sections' model; without one they are left out.
    property HomeInfoModel info: null

    color: Theme.groupedBackground
    // While a pop-up is up over it, its controls are hidden from screen readers.
    PageCover.page: true

    // A control the keyboard moves to is scrolled into view.
    Connections {
        target: home.Window.window
        function onActiveFocusItemChanged() {
            scroller.reveal(home.Window.activeFocusItem)
        }
    }

    Flickable {
        id: scroller
        visible: home.model !== null

        function reveal(item) {
            let inside = item
            while (inside && inside !== form)
                inside = inside.parent
            if (!inside)
                return
            const margin = 16
            const top = item.mapToItem(contentItem, 0, 0).y
            if (top - margin < contentY)
                contentY = Math.max(0, top - margin)
            else if (top + item.height + margin > contentY + height)
                contentY = Math.min(Math.max(0, contentHeight - height),
                                    top + item.height + margin - height)
        }
        anchors.fill: parent
        contentHeight: form.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds

        // A readable width on a wide window, centred; the whole width on a phone.
        ColumnLayout {
            id: form
            width: Math.min(scroller.width - 32, Theme.readableWidth)
            x: (scroller.width - width) / 2
            y: 12
            spacing: 28

            ScreenText {
                Layout.topMargin: 28
                text: Texts.homeTitle
                font.family: Theme.textFamily
                font.pixelSize: Theme.largeTitle
                font.bold: true
                heading: true
            }

            // Permission. Like the other rows hidden most of the time, made only while shown.
            Loader {
                active: home.model.permissionVisible
                visible: active
                Layout.fillWidth: true
                Layout.topMargin: -16
                Component.onCompleted: setSource("PermissionCard.qml", {model: home.model})
            }

            // Alarm.
            FormSection {
                header: Texts.alarmHeader
                footer: home.model.alarmFooter
                FormRow {
                    objectName: "alarmSwitchRow"
                    locked: !home.model.canEdit
                    onLockedPressed: lockedNotice.show(home.model.lockExplanation)
                    SymbolLabel {
                        readable: false
                        Layout.fillWidth: true
                        symbol: "alarm.fill"
                        text: Texts.alarmSwitchLabel
                        color: parent.enabled ? "black" : Theme.secondary
                    }
                    FormSwitch {
                        on: home.model.alarmOn
                        Accessible.name: Texts.alarmSwitchLabel
                        onChangeRequested: on => home.model.setAlarmOn(on)
                    }
                }
                FormRow {
                    locked: !home.model.canEdit
                    onLockedPressed: lockedNotice.show(home.model.lockExplanation)
                    WeekdayPicker {
                        Layout.fillWidth: true
                        model: home.model.weekdayPicker
                    }
                }
                FormRow {
                    locked: !home.model.canEdit
                    onLockedPressed: lockedNotice.show(home.model.lockExplanation)
                    Text {
                        Layout.fillWidth: true
                        text: Texts.sameTimeLabel
                        color: parent.enabled ? "black" : Theme.secondary
                        font.family: Theme.textFamily
                        font.pixelSize: Theme.body
                        wrapMode: Text.WordWrap
                    }
                    FormSwitch {
                        on: home.model.sameTimeEveryDay
                        Accessible.name: Texts.sameTimeLabel
                        onChangeRequested: on => home.model.setSameTimeEveryDay(on)
                    }
                }
                Repeater {
                    model: home.model.timePickers
                    delegate: FormRow {
                        id: timeRow
                        required property TimePickerModel modelData
                        locked: !home.model.canEdit
                        onLockedPressed: lockedNotice.show(home.model.lockExplanation)
                        TimePicker {
                            Layout.fillWidth: true
                            model: timeRow.modelData
                        }
                    }
                }
                FormRow {
                    enabled: home.model.overrideEnabled || !home.model.canEdit
                    locked: !home.model.canEdit
                    onLockedPressed: lockedNotice.show(home.model.lockExplanation)
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        SymbolLabel {
                            readable: false
                            Layout.fillWidth: true
                            symbol: "calendar.badge.clock"
                            text: Texts.overrideLabel
                            color: home.model.overrideEnabled ? "black" : Theme.secondary
                        }
                        ScreenText {
                            Layout.fillWidth: true
                            text: home.model.overrideFootnote
                            color: Theme.secondary
                            font.family: Theme.textFamily
                            font.pixelSize: Theme.footnote
                            wrapMode: Text.WordWrap
                        }
                    }
                    FormSwitch {
                        on: home.model.overrideOn
                        Accessible.name: Texts.overrideLabel
                        onChangeRequested: on => home.model.setOverrideOn(on)
                    }
                }
                Repeater {
                    model: home.model.overrideOn ? 1 : 0
                    delegate: FormRow {
                        Layout.fillWidth: true
                        TimePicker {
                            Layout.fillWidth: true
                            model: home.model.overridePicker
                        }
                    }
                }
                FormRow {
                    locked: !home.model.canEdit
                    onLockedPressed: lockedNotice.show(home.model.lockExplanation)
                    DifficultyPicker {
                        Layout.fillWidth: true
                        model: home.model.difficultyPicker
                    }
                }
                FormRow {
                    locked: !home.model.canEdit
                    onLockedPressed: lockedNotice.show(home.model.lockExplanation)
                    DurationPicker {
                        Layout.fillWidth: true
                        model: home.model.durationPicker
                    }
                }
                FormRow {
                    locked: !home.model.canEdit
                    onLockedPressed: lockedNotice.show(home.model.lockExplanation)
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        SymbolLabel {
                            readable: false
                            Layout.fillWidth: true
                            symbol: "lock.fill"
                            text: Texts.lockLabel
                            color: home.model.canEdit ? "black" : Theme.secondary
                        }
                        ScreenText {
                            Layout.fillWidth: true
                            text: home.model.lockFootnote
                            color: Theme.secondary
                            font.family: Theme.textFamily
                            font.pixelSize: Theme.footnote
                            wrapMode: Text.WordWrap
                        }
                    }
                    FormSwitch {
                        on: home.model.locksSettings
                        Accessible.name: Texts.lockLabel
                        onChangeRequested: on => home.model.setLocksSettings(on)
                    }
                }
                Repeater {
                    model: home.model.lockStatus !== HomeScreenModel.None ? 1 : 0
                    delegate: FormRow {
                        Layout.fillWidth: true
                        SymbolLabel {
                            visible: home.model.lockStatus !== HomeScreenModel.Locked
                            Layout.fillWidth: true
                            symbol: home.model.lockStatusLabel.symbol
                            text: home.model.lockStatusLabel.text
                            color: home.model.lockStatus === HomeScreenModel.Ringing ? Theme.orange : Theme.secondary
                            symbolColor: home.model.lockStatus === HomeScreenModel.Ringing ? Theme.orange : Theme.secondary
                        }
                        BareButton {
                            visible: home.model.lockStatus === HomeScreenModel.Locked
                            Layout.fillWidth: true
                            Accessible.name: home.model.lockStatusLabel.text
                            onClicked: home.model.unlock()
                            contentItem: SymbolLabel {
                                readable: false
                                symbol: home.model.lockStatusLabel.symbol
                                text: home.model.lockStatusLabel.text
                                color: Theme.orange
                            }
                        }
                    }
                }
            }

            // Below the fold: made after the first frame.
            DeferredSections {
                Layout.fillWidth: true
                file: Qt.resolvedUrl("HomeNextAlarmSections.qml")
                model: home.model
            }
            DeferredSections {
                Layout.fillWidth: true
                file: Qt.resolvedUrl("HomeInfoSections.qml")
                model: home.info
            }
        }
    }
    ViewScrollBar {
        flickable: scroller
        name: Texts.homeTitle
    }

    LockedNotice {
        id: lockedNotice
        objectName: "lockedNotice"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
    }

    // The notice's alert, made (with the controls it needs) only while there is a notice.
    Loader {
        active: home.model !== null && home.model.noticeVisible
        PageCover.showing: item !== null
        source: "NoticeAlert.qml"
        onLoaded: (item as NoticeAlert).model = home.model
    }
}
