import QtQuick
import Albrisa
import QtQuick.Layouts

// The challenge, full screen: header, progress ring, status, problem, answer box, keypad and
// the bottom row; then the finished view. It draws `model` and forwards presses to it.
Rectangle {
    id: view

    required property ChallengeScreenModel model

    gradient: Gradient {
        GradientStop {
            position: 0
            color: Qt.rgba(0.04, 0.05, 0.16, 1)
        }
        GradientStop {
            position: 1
            color: Qt.rgba(0.2, 0.1, 0.36, 1)
        }
    }

    // Nothing under the cover can be reached while it is up.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: wheel => wheel.accepted = true
    }

    // Keys reach the view from the answer box, which holds the focus.
    Keys.onPressed: event => {
        if (event.key >= Qt.Key_0 && event.key <= Qt.Key_9)
            view.model.press(String(event.key - Qt.Key_0))
        else if (event.key === Qt.Key_Backspace)
            view.model.press(Texts.backspaceKey)
        else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
            view.model.press(Texts.okKey)
        else
            return
        event.accepted = true
    }

    Component.onCompleted: {
        answer.forceActiveFocus()
        model.appear()
    }
    Component.onDestruction: model.disappear()

    // The home form's readable width on a wide window, centred.
    ColumnLayout {
        id: running
        visible: !view.model.finished
        width: Math.min(parent.width - 40, Theme.readableWidth)
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.topMargin: 12
        anchors.bottomMargin: 12
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 4
                ScreenText {
                    Layout.fillWidth: true
                    heading: true
                    text: view.model.title
                    color: "white"
                    font.family: Theme.textFamily
                    font.pixelSize: Theme.headline
                    font.weight: Font.DemiBold
                    wrapMode: Text.WordWrap
                }
                ScreenText {
                    Layout.fillWidth: true
                    text: view.model.subtitle
                    color: Theme.secondaryDark
                    font.family: Theme.textFamily
                    font.pixelSize: Theme.caption
                    wrapMode: Text.WordWrap
                }
            }
            PlainButton {
                visible: view.model.cancellable
                Layout.alignment: Qt.AlignTop
                text: Texts.cancel
                textColor: Theme.orangeDark
                onClicked: view.model.cancel()
            }
        }

        ProgressRing {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 150
            Layout.preferredHeight: 150
            fraction: view.model.fraction
            remaining: view.model.remainingSeconds
            running: view.model.running
        }

        ScreenText {
            Layout.fillWidth: true
            Layout.minimumHeight: 40
            text: view.model.status
            color: view.model.statusIsWarning ? Theme.orangeDark : "white"
            font.family: Theme.textFamily
            font.pixelSize: Theme.subheadline
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.WordWrap
        }

        // Read through the answer's field, which it names: said once.
        ScreenText {
            Layout.fillWidth: true
            text: view.model.prompt
            spoken: ""
            color: "white"
            font.family: Theme.numberFamily
            font.pixelSize: 36
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            // One line, shrinking to half size at most.
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 18
            elide: Text.ElideNone
            maximumLineCount: 1
        }

        Rectangle {
            id: answer
            Layout.fillWidth: true
            Layout.minimumHeight: 56
            radius: 14
            color: view.model.flash === ChallengeScreenModel.Correct ? Qt.rgba(0.19, 0.82, 0.35, 0.35)
                 : view.model.flash === ChallengeScreenModel.Wrong ? Qt.rgba(1, 0.27, 0.23, 0.4)
                 : Qt.rgba(1, 1, 1, 0.08)
            // The box keeps the keyboard focus; to a screen reader it is the answer's field,
            // named by the problem, so a new problem is read out as soon as it shows.
            property string text: view.model.input
            Accessible.role: Accessible.EditableText
            Accessible.name: view.model.prompt
            Accessible.focusable: true
            Accessible.ignored: !visible

            // Each wrong answer swings the box left and right twice.
            property real shake: view.model.shakes
            Behavior on shake {
                NumberAnimation {
                    duration: 350
                    easing.type: Easing.InOutQuad
                }
            }
            transform: Translate {
                x: Math.sin(answer.shake * Math.PI * 4) * 10
            }

            Text {
                anchors.centerIn: parent
                text: view.model.input.length > 0 ? view.model.input : " "
                color: "white"
                font.family: Theme.monoFamily
                font.pixelSize: 34
                font.weight: Font.DemiBold
            }
        }

        Keypad {
            Layout.fillWidth: true
            onPressed: key => view.model.press(key)
        }

        Item {
            Layout.fillHeight: true
        }

        RowLayout {
            Layout.fillWidth: true
            ScreenText {
                Layout.fillWidth: true
                text: view.model.tally
                color: Theme.secondaryDark
                font.family: Theme.textFamily
                font.pixelSize: Theme.footnote
            }
            PlainButton {
                text: Texts.skip
                textColor: Theme.orangeDark
                pixelSize: Theme.footnote
                onClicked: view.model.skip()
            }
        }
    }

    ColumnLayout {
        visible: view.model.finished
        anchors.centerIn: parent
        width: Math.min(parent.width - 64, Theme.readableWidth)
        spacing: 20

        Text {
            Layout.alignment: Qt.AlignHCenter
            text: Symbols.glyph(view.model.finishedSymbol)
            font.family: Symbols.family
            font.pixelSize: 72
            color: Theme.yellowDark
        }
        ScreenText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            heading: true
            text: view.model.finishedTitle
            color: "white"
            font.family: Theme.textFamily
            font.pixelSize: Theme.largeTitle
            font.bold: true
            wrapMode: Text.WordWrap
        }
        ScreenText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: view.model.finishedMessage
            color: Theme.secondaryDark
            font.family: Theme.textFamily
            font.pixelSize: Theme.body
            wrapMode: Text.WordWrap
        }
        BareButton {
            id: done
            Layout.fillWidth: true
            Layout.minimumHeight: 54
            text: Texts.done
            Accessible.name: text
            background: Rectangle {
                radius: 16
                color: Theme.orangeDark
            }
            contentItem: Text {
                text: done.text
                color: "white"
                font.family: Theme.textFamily
                font.pixelSize: Theme.headline
                font.weight: Font.DemiBold
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: view.model.done()
        }
    }
}
