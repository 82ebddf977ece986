/*
 * Declares empty gadgets whose macros register the class named in QML_FOREIGN with QML, so the
 * registration stays apart from the models' own headers. The models become object types under
 * their own names that QML cannot create, SymbolText becomes a value type, and the list of time
 * pickers a sequence without a name.
 */
#pragma once

#include "screens/challenge_screen_model.h"
#include "screens/choice_picker_model.h"
#include "screens/difficulty_picker_model.h"
#include "screens/duration_picker_model.h"
#include "screens/home_info_model.h"
#include "screens/home_screen_model.h"
#include "screens/last_wakes_model.h"
#include "screens/root_screen_model.h"
#include "screens/stats_screen_model.h"
#include "screens/symbol_text.h"
#include "screens/time_picker_model.h"
#include "screens/weekday_picker_model.h"

#include <QtQml/qqml.h>

namespace albrisa {

// The screens' models as QML types, so that the views declare the type of the model they are
// given and compare its states with named enums (HomeScreenModel.Locked), which the QML tooling
// checks. Only the app's wiring makes them.
struct RootScreenModelType {
    // Gives the struct the static meta-object that carries the QML macros' entries; registration
    // reads it from there and needs no instance of the struct.
    Q_GADGET
    QML_FOREIGN(albrisa::RootScreenModel)
    QML_NAMED_ELEMENT(RootScreenModel)
    QML_UNCREATABLE("Made by the app.")
};

struct HomeInfoModelType {
    Q_GADGET
    QML_FOREIGN(albrisa::HomeInfoModel)
    QML_NAMED_ELEMENT(HomeInfoModel)
    QML_UNCREATABLE("Made by the app.")
};

struct HomeScreenModelType {
    Q_GADGET
    QML_FOREIGN(albrisa::HomeScreenModel)
    QML_NAMED_ELEMENT(HomeScreenModel)
    QML_UNCREATABLE("Made by the app.")
};

struct ChallengeScreenModelType {
    Q_GADGET
    QML_FOREIGN(albrisa::ChallengeScreenModel)
    QML_NAMED_ELEMENT(ChallengeScreenModel)
    QML_UNCREATABLE("Made by the app.")
};

struct StatsScreenModelType {
    Q_GADGET
    QML_FOREIGN(albrisa::StatsScreenModel)
    QML_NAMED_ELEMENT(StatsScreenModel)
    QML_UNCREATABLE("Made by the app.")
};

// A value type, not an object type: QML handles it by copy, and its name starts in lower case, as
// QML requires of value types.
struct SymbolTextType {
    Q_GADGET
    QML_FOREIGN(albrisa::SymbolText)
    QML_VALUE_TYPE(symbolText)
};

struct WeekdayPickerModelType {
    Q_GADGET
    QML_FOREIGN(albrisa::WeekdayPickerModel)
    QML_NAMED_ELEMENT(WeekdayPickerModel)
    QML_UNCREATABLE("Made by the app.")
};

struct TimePickerModelType {
    Q_GADGET
    QML_FOREIGN(albrisa::TimePickerModel)
    QML_NAMED_ELEMENT(TimePickerModel)
    QML_UNCREATABLE("Made by the app.")
};

// Lets QML index and iterate a list of pickers with the element type known. The elements are plain
// pointers, so dropping or copying the list neither deletes nor duplicates a picker. Being
// anonymous, the list type cannot be named in QML; views name the element type, TimePickerModel.
struct TimePickerModelListType {
    Q_GADGET
    QML_ANONYMOUS
    QML_FOREIGN(QList<albrisa::TimePickerModel*>)
    QML_SEQUENTIAL_CONTAINER(albrisa::TimePickerModel*)
};

struct ChoicePickerModelType {
    Q_GADGET
    QML_FOREIGN(albrisa::ChoicePickerModel)
    QML_NAMED_ELEMENT(ChoicePickerModel)
    QML_UNCREATABLE("Made by the app.")
};

struct DifficultyPickerModelType {
    Q_GADGET
    QML_FOREIGN(albrisa::DifficultyPickerModel)
    QML_NAMED_ELEMENT(DifficultyPickerModel)
    QML_UNCREATABLE("Made by the app.")
};

struct DurationPickerModelType {
    Q_GADGET
    QML_FOREIGN(albrisa::DurationPickerModel)
    QML_NAMED_ELEMENT(DurationPickerModel)
    QML_UNCREATABLE("Made by the app.")
};

struct LastWakesModelType {
    Q_GADGET
    QML_FOREIGN(albrisa::LastWakesModel)
    QML_NAMED_ELEMENT(LastWakesModel)
    QML_UNCREATABLE("Made by the app.")
};

} // namespace albrisa
