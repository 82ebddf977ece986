/*
 * Adapts the generic option list to ChallengeDifficulty by using positions in
 * allChallengeDifficulties as the option indices. A choice arrives as pickedIndex, is looked up in
 * that array and leaves as picked; setSelection() makes the reverse lookup.
 */
#include "screens/difficulty_picker_model.h"

#include "screens/screen_texts.h"

#include <algorithm>

namespace albrisa {

namespace {

// A value missing from the array would give its size, one past the last option, so each difficulty
// in use has to be listed there.
int indexOf(ChallengeDifficulty difficulty) {
    return int(std::ranges::find(allChallengeDifficulties, difficulty) -
               allChallengeDifficulties.begin());
}

ChoicePickerModel::Texts difficultyTexts() {
    QStringList labels;
    for (const ChallengeDifficulty difficulty : allChallengeDifficulties) {
        labels.append(QString::fromStdString(digitsLabel(difficulty)));
    }
    return {.title = texts::pickers::difficultyTitle,
            .symbol = QStringLiteral("brain.head.profile"),
            .options = labels,
            .footnote = [](int index) {
                // The text takes the enumerator's numeric value, not its position.
                return texts::pickers::difficultyFootnote(
                    static_cast<int>(allChallengeDifficulties[std::size_t(index)]));
            }};
}

} // namespace

DifficultyPickerModel::DifficultyPickerModel(QObject* parent)
    : ChoicePickerModel(difficultyTexts(), indexOf(ChallengeDifficulty::twoDigits), parent) {
    connect(this, &ChoicePickerModel::pickedIndex, this,
            [this](int index) { emit picked(allChallengeDifficulties[std::size_t(index)]); });
}

ChallengeDifficulty DifficultyPickerModel::selection() const {
    return allChallengeDifficulties[std::size_t(selectedIndex())];
}

void DifficultyPickerModel::setSelection(ChallengeDifficulty difficulty) {
    setSelectedIndex(indexOf(difficulty));
}

} // namespace albrisa
