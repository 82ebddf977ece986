#pragma once

#include "model/timestamp.h"
#include "model/uuid.h"
#include "model/weekday.h"

#include <optional>
#include <string>

namespace albrisa {

// One scheduled main alarm.
struct MainAlarmRecord {
    Uuid id;
    Weekday weekday = 1;
    int hour = 0;
    int minute = 0;
    std::optional<std::string> sound; // sound file name from the catalogue
    Timestamp nextFire;               // the plan's fire instant when scheduled
    // True: scheduled once at nextFire because the weekday's nearer occurrence was skipped.
    // Absent in older documents, and then read as false.
    std::optional<bool> isOneShot;

    friend bool operator==(const MainAlarmRecord&, const MainAlarmRecord&) = default;
};

// One scheduled re-ring alarm.
struct RetryRecord {
    Uuid id;
    Timestamp occurrence; // the occurrence it repeats
    Timestamp fireDate;   // when it rings

    friend bool operator==(const RetryRecord&, const RetryRecord&) = default;
};

// The scheduled one-off alarm of the next-alarm override.
struct DayOverrideRecord {
    Uuid id;
    Timestamp occurrence; // the dayOverride it was scheduled for

    friend bool operator==(const DayOverrideRecord&, const DayOverrideRecord&) = default;
};

// The scheduled test alarm.
struct TestRecord {
    Uuid id;
    Timestamp occurrence; // its fire instant
    std::optional<std::string> sound;

    friend bool operator==(const TestRecord&, const TestRecord&) = default;
};

// When a wake in progress first rang.
struct FirstRing {
    Timestamp occurrence;
    Timestamp ringAt; // earliest instant an alarm of the occurrence was seen ringing

    friend bool operator==(const FirstRing&, const FirstRing&) = default;
};

// One completed wake.
struct WakeRecord {
    Timestamp occurrence;
    Timestamp completedAt; // the record's identity in lists
    int solved = 0;        // problems answered correctly
    int mistakes = 0;      // wrong answers
    bool isTest = false;
    std::optional<std::string> sound; // display title of the sound that rang
    std::optional<Timestamp> ringAt;  // when the occurrence first rang

    friend bool operator==(const WakeRecord&, const WakeRecord&) = default;
};

} // namespace albrisa
