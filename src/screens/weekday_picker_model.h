#pragma once

#include "model/weekday.h"

#include <QAbstractListModel>
#include <QList>

#include <array>
#include <set>

namespace albrisa {

// The row of weekday buttons, Monday first. It edits a set of days owned by someone else: a tap
// reports the new set through `picked` and the owner writes it back with setSelection(). The last
// chosen day cannot be taken away; a disabled row reports nothing.
class WeekdayPickerModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ isEnabled NOTIFY enabledChanged)
    // The row's opacity: 1 when enabled, 0.5 when disabled.
    Q_PROPERTY(double opacity READ opacity NOTIFY enabledChanged)
    Q_PROPERTY(QList<int> selection READ selectionList NOTIFY selectionChanged)

public:
    // Roles of each button: its weekday number (1 = Sunday), its letter, its full day name (the
    // accessible name) and whether it is chosen (the accessible checked state).
    enum Role { weekdayRole = Qt::UserRole + 1, letterRole, nameRole, selectedRole };

    explicit WeekdayPickerModel(QObject* parent = nullptr);

    // Weekdays in display order: Monday first, Sunday last.
    static const std::array<Weekday, 7>& displayOrder();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool isEnabled() const { return enabled_; }
    double opacity() const { return enabled_ ? 1.0 : 0.5; }
    const std::set<Weekday>& selection() const { return selection_; }
    QList<int> selectionList() const;

    void setEnabled(bool enabled);
    void setSelection(const std::set<Weekday>& selection);

    // A tap on a day's button.
    Q_INVOKABLE void toggle(int weekday);

signals:
    void enabledChanged();
    void selectionChanged();
    // The set the tap made, reported even when it equals the current one.
    void picked(const QList<int>& weekdays);

private:
    bool enabled_ = true;
    std::set<Weekday> selection_;
};

} // namespace albrisa
