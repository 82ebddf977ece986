pragma ComponentBehavior: Bound
import QtQuick
import Albrisa
import QtQuick.Layouts

// The challenge's difficulty: a segmented choice and its example operations.
ColumnLayout {
    id: picker

    required property DifficultyPickerModel model

    spacing: 8
    enabled: picker.model.enabled

    SymbolLabel {
        Layout.fillWidth: true
        symbol: picker.model.symbol
        text: picker.model.title
        color: picker.enabled ? "black" : Theme.secondary
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 32
        radius: 8
        color: Qt.rgba(0.46, 0.46, 0.5, 0.12)
        opacity: picker.enabled ? 1 : 0.5
        RowLayout {
            anchors.fill: parent
            anchors.margins: 2
            spacing: 2
            Repeater {
                model: picker.model.options
                delegate: BareButton {
                    id: segment
                    required property int index
                    required property string modelData
                    readonly property bool chosen: index === picker.model.selectedIndex
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                    Accessible.name: modelData
                    Accessible.role: Accessible.RadioButton
                    checkable: true
                    isOn: chosen
                    onClicked: picker.model.select(index)
                    background: Rectangle {
                        radius: 7
                        color: segment.chosen ? "white" : "transparent"
                        border.color: segment.chosen ? Qt.rgba(0, 0, 0, 0.04) : "transparent"
                    }
                    contentItem: Text {
                        text: segment.modelData
                        font.family: Theme.textFamily
                        font.pixelSize: Theme.footnote
                        font.weight: segment.chosen ? Font.DemiBold : Font.Normal
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                }
            }
        }
    }
    ScreenText {
        Layout.fillWidth: true
        Layout.bottomMargin: 4
        text: picker.model.footnote
        color: Theme.secondary
        font.family: Theme.textFamily
        font.pixelSize: Theme.footnote
        wrapMode: Text.WordWrap
    }
}
