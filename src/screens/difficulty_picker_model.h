#pragma once

#include "model/challenge_settings.h"
#include "screens/choice_picker_model.h"

namespace albrisa {

// The challenge difficulty as a segmented control ("1 dígito", "2 dígitos", "3 dígitos") with a
// footnote of example operations.
// The base named with its namespace: the QML type registrar finds it only so.
class DifficultyPickerModel : public albrisa::ChoicePickerModel {
    Q_OBJECT
public:
    explicit DifficultyPickerModel(QObject* parent = nullptr);

    ChallengeDifficulty selection() const;
    void setSelection(ChallengeDifficulty difficulty);

signals:
    void picked(albrisa::ChallengeDifficulty difficulty);
};

} // namespace albrisa
