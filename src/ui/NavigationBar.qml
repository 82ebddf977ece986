import QtQuick
import QtQuick.Layouts
import Albrisa

// A pushed screen's bar: the way back, named after the screen below, and the title.
Item {
    id: bar

    property string title: ""
    property string backTitle: ""
    signal back

    implicitHeight: 44

    BareButton {
        id: backButton
        anchors.left: parent.left
        anchors.leftMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        Accessible.name: bar.backTitle
        onClicked: bar.back()
        contentItem: RowLayout {
            spacing: 0
            Text {
                text: Symbols.glyph("chevron.left")
                font.family: Symbols.family
                font.pixelSize: 30
                color: Theme.orange
            }
            Text {
                text: bar.backTitle
                font.family: Theme.textFamily
                font.pixelSize: Theme.body
                color: Theme.orange
            }
        }
    }
    ScreenText {
        anchors.centerIn: parent
        width: parent.width - 2 * (backButton.width + 12)
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        text: bar.title
        font.family: Theme.textFamily
        font.pixelSize: Theme.headline
        font.weight: Font.DemiBold
        heading: true
    }
}
