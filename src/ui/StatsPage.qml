import QtQuick
import QtQuick.Layouts

// A pushed screen of the home screen's stack: its bar, then a scrolling grouped form.
Rectangle {
    id: page

    property string title: ""
    property string backTitle: ""
    default property alias content: form.data
    // The form's scroll position, for tests and the renderer.
    property alias contentY: scroller.contentY
    readonly property alias flickable: scroller
    signal back

    color: Theme.groupedBackground
    focus: true
    Keys.onEscapePressed: page.back()
    Keys.onBackPressed: page.back()

    NavigationBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        title: page.title
        backTitle: page.backTitle
        onBack: page.back()
    }

    Flickable {
        id: scroller
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        contentHeight: form.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds

        // The home form's readable width on a wide window, centred.
        ColumnLayout {
            id: form
            width: Math.min(scroller.width - 32, Theme.readableWidth)
            x: (scroller.width - width) / 2
            y: 16
            spacing: 28
        }
    }
    ViewScrollBar {
        flickable: scroller
        name: page.title
    }
}
