/*
 * Adapts the generic option list to ChallengeDuration, with positions in allChallengeDurations as
 * the option indices. The constructor turns pickedIndex into the typed picked signal, and
 * selection() and setSelection() convert between index and duration.
 */
#include "screens/duration_picker_model.h"

#include "screens/screen_texts.h"

#include <algorithm>

namespace albrisa {

namespace {

int indexOf(ChallengeDuration duration) {
    return int(std::ranges::find(allChallengeDurations, duration) - allChallengeDurations.begin());
}

ChoicePickerModel::Texts durationTexts() {
    QStringList labels;
    // Labels follow the array's order, so option i and allChallengeDurations[i] are the same
    // duration; selection() relies on this.
    for (const ChallengeDuration duration : allChallengeDurations) {
        labels.append(QString::fromStdString(shortLabel(duration)));
    }
    // The footnote ignores the index: it is the same for each duration.
    return {.title = texts::pickers::durationTitle,
            .symbol = QStringLiteral("timer"),
            .options = labels,
            .footnote = [](int) { return texts::pickers::durationFootnote; }};
}

} // namespace

DurationPickerModel::DurationPickerModel(QObject* parent)
    : ChoicePickerModel(durationTexts(), indexOf(ChallengeDuration::oneMinute), parent) {
    connect(this, &ChoicePickerModel::pickedIndex, this,
            [this](int index) { emit picked(allChallengeDurations[std::size_t(index)]); });
}

ChallengeDuration DurationPickerModel::selection() const {
    return allChallengeDurations[std::size_t(selectedIndex())];
}

void DurationPickerModel::setSelection(ChallengeDuration duration) {
    setSelectedIndex(indexOf(duration));
}

} // namespace albrisa
