import QtQuick
import Albrisa

// Albrisa's one window: phone-sized on a desktop, full screen where the shell decides.
Window {
    id: window

    required property RootScreenModel root
    property HomeScreenModel home: null
    property HomeInfoModel info: null
    property StatsScreenModel stats: null

    width: 390
    height: 844
    minimumWidth: 320
    minimumHeight: 560
    title: "Albrisa"
    color: Theme.groupedBackground

    RootView {
        anchors.fill: parent
        root: window.root
        home: window.home
        info: window.info
        stats: window.stats
    }
}
