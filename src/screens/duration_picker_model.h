#pragma once

#include "model/challenge_settings.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace albrisa {

// The challenge duration as a menu of the twelve durations with a footnote. It edits a value
// owned by someone else: a choice is reported through `picked` and the owner writes it back
// with setSelection(); a disabled menu reports nothing.
class DurationPickerModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString symbol READ symbol CONSTANT)
    // "15 s" ... "10 min", in order.
    Q_PROPERTY(QStringList options READ options CONSTANT)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY changed)
    // The chosen option, shown beside the title.
    Q_PROPERTY(QString selectedLabel READ selectedLabel NOTIFY changed)
    Q_PROPERTY(QString footnote READ footnote CONSTANT)
    Q_PROPERTY(bool enabled READ isEnabled NOTIFY changed)

public:
    explicit DurationPickerModel(QObject* parent = nullptr);

    QString title() const;
    QString symbol() const { return QStringLiteral("timer"); }
    QStringList options() const;
    int selectedIndex() const;
    QString selectedLabel() const;
    QString footnote() const;
    bool isEnabled() const { return enabled_; }
    ChallengeDuration selection() const { return selection_; }

    void setEnabled(bool enabled);
    void setSelection(ChallengeDuration duration);

    // The user chose the option at `index`.
    Q_INVOKABLE void select(int index);

signals:
    void changed();
    void picked(albrisa::ChallengeDuration duration);

private:
    bool enabled_ = true;
    ChallengeDuration selection_ = ChallengeDuration::oneMinute;
};

} // namespace albrisa
