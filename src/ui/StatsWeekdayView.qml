pragma ComponentBehavior: Bound
import QtQuick
import Albrisa
import QtQuick.Layouts

// One weekday's summary, pushed from its row of the statistics screen; it follows the
// screen's model as the history and the choices change.
StatsPage {
    id: page

    required property StatsScreenModel model
    required property int weekday
    readonly property weekdaySummary detail: {
        page.model.summary // redrawn with the screen
        page.model.weekdays
        return page.model.weekdaySummary(page.weekday)
    }

    title: page.detail.title
    backTitle: Texts.statsTitle

    Repeater {
        model: page.detail.title.length > 0 ? 1 : 0
        delegate: SummarySections {
            Layout.fillWidth: true
            summary: page.detail.summary
        }
    }
}
