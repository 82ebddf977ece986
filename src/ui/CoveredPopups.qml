import QtQuick
import QtQuick.Templates as T

// The window's pop-ups (a notice, a menu, the time wheels) hidden while `covered`, so that
// nothing covers the challenge and keys reach it, and back as they were after. Their layer
// comes from the controls library, which is loaded only once this is made.
Item {
    id: popups

    property bool covered: false
    // Asked for once in a window: the layer is the window's.
    readonly property Item popupLayer: Window.window !== null ? T.Overlay.overlay : null

    Binding {
        target: popups.popupLayer
        when: popups.popupLayer !== null
        property: "visible"
        value: !popups.covered
    }
}
