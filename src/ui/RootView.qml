pragma ComponentBehavior: Bound
import QtQuick
import Albrisa

// The window's content: the home screen with its navigation stack (statistics, a weekday's
// summary), and over it the challenge cover while the controller holds a request. Only the
// challenge screen itself takes the cover away.
Item {
    id: rootView

    required property RootScreenModel root
    property HomeScreenModel home: null
    property HomeInfoModel info: null
    property StatsScreenModel stats: null

    // The window's pop-ups belong to the screens under the cover. Made with the first cover and
    // kept: until then no pop-up needs hiding.
    Loader {
        id: popups
        readonly property bool covered: cover.item !== null
        onCoveredChanged: {
            if (covered && status === Loader.Null)
                source = "CoveredPopups.qml"
        }
        onLoaded: item.covered = Qt.binding(() => popups.covered)
    }

    // Under the (opaque) cover the screens are hidden as well as disabled: nothing behind the
    // challenge can be reached by a pointer, a key or a screen reader.
    PageStack {
        id: stack
        anchors.fill: parent
        enabled: cover.item === null
        visible: cover.item === null
        initialItem: homePage
    }

    Component {
        id: homePage
        HomeView {
            model: rootView.home
            info: rootView.info
        }
    }
    // The statistics and the challenge load their types when first shown, not at start.
    readonly property url statsPage: Qt.resolvedUrl("StatsView.qml")
    readonly property url weekdayPage: Qt.resolvedUrl("StatsWeekdayView.qml")

    Connections {
        target: rootView.info
        enabled: rootView.stats !== null
        function onStatisticsRequested() {
            rootView.stats.open()
            const page = stack.push(rootView.statsPage, {
                                        "model": rootView.stats
                                    })
            page.back.connect(() => stack.pop())
            page.weekdayChosen.connect(weekday => {
                                           const detail = stack.push(rootView.weekdayPage, {
                                                                         "model": rootView.stats,
                                                                         "weekday": weekday
                                                                     })
                                           detail.back.connect(() => stack.pop())
                                       })
        }
    }

    Loader {
        id: cover
        anchors.fill: parent
        property ChallengeScreenModel current: rootView.root.challengeScreen
        // A new request is a fresh screen, never the old one redrawn. A request already there
        // when the view is made comes through here too, as `current` is first bound.
        onCurrentChanged: showCurrent()
        function showCurrent() {
            source = ""
            if (current !== null)
                setSource(Qt.resolvedUrl("ChallengeView.qml"), {
                              "model": current
                          })
        }
    }
}
