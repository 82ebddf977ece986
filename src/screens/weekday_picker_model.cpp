/*
 * Serves the seven weekdays as a fixed list model and works out the new set of days when one is
 * tapped. toggle() edits a copy and emits picked(), while selection_ changes only in
 * setSelection(), which then tells the views. Row numbers follow displayOrder(), not the weekday
 * numbers.
 */
#include "screens/weekday_picker_model.h"

#include "screens/screen_texts.h"

namespace albrisa {

WeekdayPickerModel::WeekdayPickerModel(QObject* parent) : QAbstractListModel(parent) {}

const std::array<Weekday, 7>& WeekdayPickerModel::displayOrder() {
    static constexpr std::array<Weekday, 7> order{2, 3, 4, 5, 6, 7, 1};
    return order;
}

int WeekdayPickerModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is a button, which has no children.
    return parent.isValid() ? 0 : int(displayOrder().size());
}

QVariant WeekdayPickerModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) {
        return {};
    }
    const Weekday weekday = displayOrder()[std::size_t(index.row())];
    switch (role) {
    case weekdayRole:
        return weekday;
    case letterRole:
        return texts::pickers::weekdayLetters[weekday];
    case Qt::DisplayRole:
    case nameRole:
        return texts::pickers::weekdayNames[weekday];
    case selectedRole:
        return selection_.contains(weekday);
    default:
        return {};
    }
}

QHash<int, QByteArray> WeekdayPickerModel::roleNames() const {
    return {{weekdayRole, "weekday"},
            {letterRole, "letter"},
            {nameRole, "name"},
            {selectedRole, "selected"}};
}

QList<int> WeekdayPickerModel::selectionList() const {
    // The set sorts by weekday number, so Sunday (1) comes before Monday (2), unlike on screen.
    return QList<int>(selection_.begin(), selection_.end());
}

void WeekdayPickerModel::setEnabled(bool enabled) {
    if (enabled_ != enabled) {
        enabled_ = enabled;
        emit enabledChanged();
    }
}

void WeekdayPickerModel::setSelection(const std::set<Weekday>& selection) {
    if (selection_ == selection) {
        return;
    }
    selection_ = selection;
    // The rows themselves never change, so the views need to reread only the chosen state.
    // selectionChanged() serves the selection property separately.
    emit dataChanged(index(0), index(rowCount() - 1), {selectedRole});
    emit selectionChanged();
}

void WeekdayPickerModel::toggle(int weekday) {
    if (!enabled_ || !isValidWeekday(weekday)) {
        return;
    }
    std::set<Weekday> copy = selection_;
    if (!copy.contains(weekday)) {
        // Tapping the only chosen day leaves the copy as it was, and picked() still reports it.
        copy.insert(weekday);
    } else if (copy.size() > 1) {
        copy.erase(weekday);
    }
    emit picked(QList<int>(copy.begin(), copy.end()));
}

} // namespace albrisa
