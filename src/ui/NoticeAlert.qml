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
    // A pop-up is not an Item, and Qt 6.8 takes Accessible only on one: the name and the
    // message go on the pop-up's frame, the item that holds its content and stands for it in
    // the tree with the pop-up's own role.
    Component.onCompleted: {
        const frame = notice.contentItem.parent
        frame.Accessible.name = Texts.noticeTitle
        frame.Accessible.description = Qt.binding(() => notice.model ? notice.model.noticeMessage : "")
    }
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
