#pragma once

#include "controller_harness.h"

#include "player/alarm_audio_player.h"
#include "screens/home_info_model.h"
#include "screens/home_screen_model.h"
#include "ui/root_screen_model.h"

namespace albrisa {

// The app's models as main.cpp builds them, over the fake alarm service, a virtual clock in
// Madrid and the shipped sounds: what the views' tests and the screen renderer draw.
struct AppModels {
    // Over the alarm service (platform version 26) or, without it, the notification backend.
    explicit AppModels(bool alarmService = true);

    ControllerHarness h;
    AlarmController& c;
    AlarmAudioPlayer player;
    RootScreenModel root;
    HomeScreenModel home;
    HomeInfoModel info;

    // Moves time on, with the 5-second clock's tick that the app's lifetime gives.
    void advance(double seconds);
    // Switched on for weekdays at 07:00 and Monday's alarm ringing at 07:00:02.
    void ringMonday();
    // Switched on with the settings lock, past its open window.
    void lockSettings();
};

} // namespace albrisa
