#include "difficulty_picker_model.h"

#include "app/app_texts.h"

#include <algorithm>

namespace albrisa {

DifficultyPickerModel::DifficultyPickerModel(QObject* parent) : QObject(parent) {}

QString DifficultyPickerModel::title() const {
    return texts::pickers::difficultyTitle;
}

QStringList DifficultyPickerModel::options() const {
    QStringList labels;
    for (const ChallengeDifficulty difficulty : allChallengeDifficulties) {
        labels.append(QString::fromStdString(digitsLabel(difficulty)));
    }
    return labels;
}

int DifficultyPickerModel::selectedIndex() const {
    return int(std::ranges::find(allChallengeDifficulties, selection_) -
               allChallengeDifficulties.begin());
}

QString DifficultyPickerModel::footnote() const {
    return texts::pickers::difficultyFootnote(static_cast<int>(selection_));
}

void DifficultyPickerModel::setEnabled(bool enabled) {
    if (enabled_ != enabled) {
        enabled_ = enabled;
        emit changed();
    }
}

void DifficultyPickerModel::setSelection(ChallengeDifficulty difficulty) {
    if (selection_ != difficulty) {
        selection_ = difficulty;
        emit changed();
    }
}

void DifficultyPickerModel::select(int index) {
    if (enabled_ && index >= 0 && index < int(allChallengeDifficulties.size())) {
        emit picked(allChallengeDifficulties[std::size_t(index)]);
    }
}

} // namespace albrisa
