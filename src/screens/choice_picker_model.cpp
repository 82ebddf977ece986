/*
 * Announces a valid pick through pickedIndex() but leaves the selection as it was; that moves only
 * through setSelectedIndex(). Picks are ignored while disabled or out of range, and setting an
 * unchanged value emits nothing.
 */
#include "screens/choice_picker_model.h"

namespace albrisa {

ChoicePickerModel::ChoicePickerModel(Texts texts, int selectedIndex, QObject* parent)
    : QObject(parent), texts_(std::move(texts)), selectedIndex_(selectedIndex) {}

void ChoicePickerModel::setEnabled(bool enabled) {
    if (enabled_ != enabled) {
        enabled_ = enabled;
        emit changed();
    }
}

void ChoicePickerModel::setSelectedIndex(int index) {
    if (selectedIndex_ != index) {
        selectedIndex_ = index;
        emit changed();
    }
}

void ChoicePickerModel::select(int index) {
    if (enabled_ && index >= 0 && index < texts_.options.size()) {
        emit pickedIndex(index);
    }
}

} // namespace albrisa
