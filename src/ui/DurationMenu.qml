import QtQuick
import QtQuick.Controls

// The twelve durations as a menu, the chosen one checked.
Menu {
    id: options

    required property var model

    visible: true

    Instantiator {
        model: options.model.options
        delegate: MenuItem {
            required property int index
            required property string modelData
            text: modelData
            checkable: true
            checked: index === options.model.selectedIndex
            onTriggered: options.model.select(index)
        }
        onObjectAdded: (index, object) => options.insertItem(index, object)
        onObjectRemoved: (index, object) => options.removeItem(object)
    }
}
