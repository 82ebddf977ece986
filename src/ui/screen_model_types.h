#pragma once

#include "screens/challenge_screen_model.h"
#include "screens/home_screen_model.h"
#include "screens/stats_screen_model.h"

#include <QtQml/qqmlregistration.h>

namespace albrisa {

// The screens' models as QML types, so that the views compare their states with named enums
// (HomeScreenModel.Locked) that the QML tooling checks. Only the app's wiring makes them.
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

} // namespace albrisa
