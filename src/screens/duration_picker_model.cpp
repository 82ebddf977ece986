#include "duration_picker_model.h"

#include "app/app_texts.h"

#include <algorithm>

namespace albrisa {

DurationPickerModel::DurationPickerModel(QObject* parent) : QObject(parent) {}

QString DurationPickerModel::title() const {
    return texts::pickers::durationTitle;
}

QStringList DurationPickerModel::options() const {
    QStringList labels;
    for (const ChallengeDuration duration : allChallengeDurations) {
        labels.append(QString::fromStdString(shortLabel(duration)));
    }
    return labels;
}

int DurationPickerModel::selectedIndex() const {
    return int(std::ranges::find(allChallengeDurations, selection_) -
               allChallengeDurations.begin());
}

QString DurationPickerModel::selectedLabel() const {
    return QString::fromStdString(shortLabel(selection_));
}

QString DurationPickerModel::footnote() const {
    return texts::pickers::durationFootnote;
}

void DurationPickerModel::setEnabled(bool enabled) {
    if (enabled_ != enabled) {
        enabled_ = enabled;
        emit changed();
    }
}

void DurationPickerModel::setSelection(ChallengeDuration duration) {
    if (selection_ != duration) {
        selection_ = duration;
        emit changed();
    }
}

void DurationPickerModel::select(int index) {
    if (enabled_ && index >= 0 && index < int(allChallengeDurations.size())) {
        emit picked(allChallengeDurations[std::size_t(index)]);
    }
}

} // namespace albrisa
