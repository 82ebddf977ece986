#pragma once

#include "screens/challenge_screen_model.h"
#include "screens/home_info_model.h"
#include "screens/home_screen_model.h"
#include "screens/root_screen_model.h"
#include "screens/stats_screen_model.h"

#include <QtQml/qqmlregistration.h>

namespace albrisa {

// The screens' models as QML types, so that the views declare the type of the model they are
// given and compare its states with named enums (HomeScreenModel.Locked), which the QML tooling
// checks. Only the app's wiring makes them.
struct RootScreenModelType {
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

} // namespace albrisa
