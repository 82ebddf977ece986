import QtQuick
import Albrisa
import QtQuick.Layouts

// One weekday's summary, pushed from its row of the statistics screen; it follows the
// screen's model as the history and the choices change.
StatsPage {
    id: page

    required property StatsScreenModel model
    required property int weekday
    readonly property var detail: {
        page.model.summary // redrawn with the screen
        page.model.weekdays
        return page.model.weekdaySummary(page.weekday)
    }

    title: page.detail.title ?? ""
    backTitle: page.model.title

    Loader {
        Layout.fillWidth: true
        active: page.detail.summary !== undefined
        sourceComponent: SummarySections {
            summary: page.detail.summary
        }
    }
}
