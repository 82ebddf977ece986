#pragma once

#include "support/controller_harness.h"

#include "player/alarm_audio_player.h"
#include "screens/home_info_model.h"
#include "screens/home_screen_model.h"
#include "screens/root_screen_model.h"
#include "screens/stats_screen_model.h"

#include <vector>

namespace albrisa {

// The app's models as main.cpp builds them, over the fake alarm service, a virtual clock in
// Madrid and the shipped sounds: what the views' tests and the screen renderer draw.
struct AppModels {
    // Over the alarm service (platform version 26) or, without it, the notification backend.
    // A history, newest first, is stored before the controller starts.
    explicit AppModels(bool alarmService = true, std::vector<WakeRecord> history = {});

    ControllerHarness h;
    AlarmController& c;
    AlarmAudioPlayer player;
    RootScreenModel root;
    HomeScreenModel home;
    HomeInfoModel info;
    StatsScreenModel stats;

    // Moves time on, with the 5-second clock's tick that the app's lifetime gives.
    void advance(double seconds);
    // Switched on for weekdays at 07:00 and Monday's alarm ringing at 07:00:02.
    void ringMonday();
    // Switched on with the settings lock, past its open window.
    void lockSettings();
};

// Weekday wakes (and some Saturdays, and a few tests) on the `days` days before `end`, newest
// first: rings at 7:00 or 6:45, a few minutes late now and then, switched off 3 to 15 minutes
// later. The same list on every run.
std::vector<WakeRecord> wakeHistory(const Calendar& calendar, Timestamp end, int days);

} // namespace albrisa
