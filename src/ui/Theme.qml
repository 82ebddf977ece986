pragma Singleton
import QtQuick

// The reference look: colours and type sizes by role, in logical pixels.
QtObject {
    readonly property color orange: "#ff9500"
    readonly property color orangeDark: "#ff9f0a"
    readonly property color yellowDark: "#ffd60a"
    readonly property color greenDark: "#30d158"
    readonly property color redDark: "#ff453a"
    readonly property color secondaryDark: Qt.rgba(0.92, 0.92, 0.96, 0.6)
    readonly property color secondary: Qt.rgba(0.24, 0.24, 0.26, 0.6)
    readonly property color groupedBackground: "#f2f2f7"
    readonly property color cell: "#ffffff"
    // An alert over the page: opaque, so no text behind it shows through.
    readonly property color alert: "#f2f2f2"
    readonly property color separator: Qt.rgba(0.24, 0.24, 0.26, 0.29)

    readonly property string textFamily: "Inter"
    // Digits of equal width.
    readonly property string numberFamily: "DejaVu Sans"
    readonly property string monoFamily: "DejaVu Sans Mono"

    // The widest a form or a text column grows on a wide window.
    readonly property int readableWidth: 640

    readonly property int largeTitle: 34
    readonly property int title2: 22
    readonly property int headline: 17
    readonly property int body: 17
    readonly property int callout: 16
    readonly property int subheadline: 15
    readonly property int footnote: 13
    readonly property int caption: 12
}
