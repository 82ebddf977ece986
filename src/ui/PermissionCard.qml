import QtQuick
import QtQuick.Layouts
import Albrisa

// The home screen's first card while alarms are not allowed: why, and the button that asks for
// the permission or opens the system's settings.
FormSection {
    id: card

    required property HomeScreenModel model

    FormRow {
        SymbolLabel {
            Layout.fillWidth: true
            symbol: card.model.permission.symbol
            text: card.model.permission.text
        }
    }
    FormRow {
        PlainButton {
            text: card.model.permissionButton
            onClicked: card.model.pressPermissionButton()
        }
    }
}
