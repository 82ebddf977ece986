import QtQuick

// The window's content: the home screen, and over it the challenge cover while the controller
// holds a request. Only the challenge screen itself takes the cover away.
Item {
    id: rootView

    required property var root
    property var home: null
    property var info: null

    HomeView {
        anchors.fill: parent
        model: rootView.home
        info: rootView.info
        enabled: cover.item === null
    }

    Loader {
        id: cover
        anchors.fill: parent
        property var current: rootView.root.challengeScreen
        // A new request is a fresh screen, never the old one redrawn.
        onCurrentChanged: {
            active = false
            active = current !== null
        }
        Component.onCompleted: active = current !== null
        active: false
        sourceComponent: Component {
            ChallengeView {
                model: cover.current
            }
        }
    }
}
