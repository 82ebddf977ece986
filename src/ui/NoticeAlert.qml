import QtQuick
import QtQuick.Controls
import Albrisa

// The controller's notice as an alert titled "Albrisa" with its one button; closing it in any
// way acknowledges the notice.
Dialog {
    id: notice

    property HomeScreenModel model: null

    visible: true
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 270
    modal: true
    Accessible.role: Accessible.Dialog
    Accessible.name: Texts.noticeTitle
    Accessible.description: notice.model ? notice.model.noticeMessage : ""
    onClosed: if (notice.model && notice.model.noticeVisible)
                  notice.model.acknowledgeNotice()
    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.2)
    }
    background: Rectangle {
        radius: 14
        color: Theme.alert
    }
    header: Text {
        topPadding: 18
        leftPadding: 16
        rightPadding: 16
        text: Texts.noticeTitle
        font.family: Theme.textFamily
        font.pixelSize: Theme.headline
        font.weight: Font.DemiBold
        horizontalAlignment: Text.AlignHCenter
    }
    contentItem: ScreenText {
        text: notice.model ? notice.model.noticeMessage : ""
        font.family: Theme.textFamily
        font.pixelSize: Theme.footnote
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
    }
    footer: Item {
        implicitHeight: 44
        Rectangle {
            anchors.top: parent.top
            width: parent.width
            height: 1
            color: Theme.separator
        }
        PlainButton {
            anchors.centerIn: parent
            text: Texts.noticeButton
            onClicked: notice.close()
        }
    }
}
