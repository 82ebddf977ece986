#pragma once

#include "model/challenge_settings.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace albrisa {

// The challenge difficulty as a segmented control with an example footnote. It edits a value
// owned by someone else: a choice is reported through `picked` and the owner writes it back
// with setSelection(); a disabled control reports nothing.
class DifficultyPickerModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString symbol READ symbol CONSTANT)
    // "1 dígito", "2 dígitos", "3 dígitos".
    Q_PROPERTY(QStringList options READ options CONSTANT)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY changed)
    Q_PROPERTY(QString footnote READ footnote NOTIFY changed)
    Q_PROPERTY(bool enabled READ isEnabled NOTIFY changed)

public:
    explicit DifficultyPickerModel(QObject* parent = nullptr);

    QString title() const;
    QString symbol() const { return QStringLiteral("brain.head.profile"); }
    QStringList options() const;
    int selectedIndex() const;
    QString footnote() const;
    bool isEnabled() const { return enabled_; }
    ChallengeDifficulty selection() const { return selection_; }

    void setEnabled(bool enabled);
    void setSelection(ChallengeDifficulty difficulty);

    // The user chose the option at `index`.
    Q_INVOKABLE void select(int index);

signals:
    void changed();
    void picked(albrisa::ChallengeDifficulty difficulty);

private:
    bool enabled_ = true;
    ChallengeDifficulty selection_ = ChallengeDifficulty::twoDigits;
};

} // namespace albrisa
