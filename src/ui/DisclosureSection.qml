import QtQuick
import QtQuick.Layouts

// A section holding a collapsible group, closed at first: its title row, then its content.
FormSection {
    id: section

    property string title: ""
    property bool expanded: false
    // With a model that keeps the state, the title row only reports: toggled(wanted).
    property bool ownsState: true
    signal toggled(bool wanted)
    default property alias content: body.data

    rows: [
        FormRow {
            BareButton {
                Layout.fillWidth: true
                Accessible.name: section.title
                Accessible.role: Accessible.ButtonDropDown
                onClicked: {
                    if (section.ownsState)
                        section.expanded = !section.expanded
                    else
                        section.toggled(!section.expanded)
                }
                contentItem: RowLayout {
                    Text {
                        Layout.fillWidth: true
                        text: section.title
                        font.family: Theme.textFamily
                        font.pixelSize: Theme.body
                    }
                    Text {
                        text: "›"
                        rotation: section.expanded ? 90 : 0
                        color: Theme.orange
                        font.pixelSize: Theme.title2
                    }
                }
            }
        },
        ColumnLayout {
            id: body
            visible: section.expanded
            Layout.fillWidth: true
            spacing: 0
        }
    ]
}
