pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Albrisa

// The twelve durations as a menu in the form's look: a rounded card of rows, the chosen one
// ticked in the accent colour.
Menu {
    id: options

    required property DurationPickerModel model

    // Named on its frame, as the notice is (NoticeAlert.qml).
    Component.onCompleted: options.contentItem.parent.Accessible.name = Qt.binding(() => options.model.title)
    padding: 0
    topPadding: 6
    bottomPadding: 6
    // Kept clear of the window's edges.
    margins: 8

    // The style's list, with its scroll indicator kept from screen readers: it has no name
    // and nothing to press.
    contentItem: ListView {
        implicitHeight: contentHeight
        model: options.contentModel
        interactive: Window.window !== null
                     && contentHeight + options.topPadding + options.bottomPadding > Window.window.height
        clip: true
        currentIndex: options.currentIndex
        ScrollIndicator.vertical: ScrollIndicator {
            Accessible.ignored: true
        }
    }

    background: Rectangle {
        implicitWidth: 200
        radius: 14
        color: Theme.cell
        border.color: Theme.separator
    }

    Instantiator {
        model: options.model.options
        delegate: MenuItem {
            id: row
            required property int index
            required property string modelData
            text: modelData
            checkable: true
            checked: index === options.model.selectedIndex
            onTriggered: options.model.select(index)
            implicitHeight: 40
            leftPadding: 16
            rightPadding: 16
            Accessible.name: modelData
            indicator: Text {
                x: row.width - width - 16
                anchors.verticalCenter: parent.verticalCenter
                visible: row.checked
                text: Symbols.glyph("checkmark")
                font.family: Symbols.family
                font.pixelSize: Theme.body + 3
                color: Theme.orange
            }
            contentItem: Text {
                text: row.text
                font.family: Theme.textFamily
                font.pixelSize: Theme.body
                color: "black"
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                color: row.highlighted ? Qt.rgba(0.47, 0.47, 0.5, 0.12) : "transparent"
                Rectangle {
                    anchors.bottom: parent.bottom
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.right: parent.right
                    height: 1
                    color: Theme.separator
                    visible: row.index < options.count - 1
                }
            }
        }
        onObjectAdded: (index, object) => options.insertItem(index, object)
        onObjectRemoved: (index, object) => options.removeItem(object)
    }
}
