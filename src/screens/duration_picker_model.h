#pragma once

#include "model/challenge_settings.h"
#include "screens/choice_picker_model.h"

namespace albrisa {

// The challenge duration as a menu of the twelve durations ("15 s" ... "10 min", in order) with
// a footnote.
// The base named with its namespace: the QML type registrar finds it only so.
class DurationPickerModel : public albrisa::ChoicePickerModel {
    Q_OBJECT
public:
    explicit DurationPickerModel(QObject* parent = nullptr);

    ChallengeDuration selection() const;
    void setSelection(ChallengeDuration duration);

signals:
    void picked(albrisa::ChallengeDuration duration);
};

} // namespace albrisa
