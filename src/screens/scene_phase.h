#pragma once

namespace albrisa {

// Where the app's window stands for the user: in use, shown but not in use (a short loss of
// focus), or gone from sight.
enum class ScenePhase { active, inactive, background };

// What the platform says of the window.
struct WindowStanding {
    bool shown = false;     // visible and not minimized
    bool exposed = false;   // the platform draws it
    bool focused = false;   // the application is the active one
    bool appHidden = false; // the application is hidden or suspended
    bool hadFocus = false;  // the window has had the focus since it was last shown
    bool waited = false;    // it has been without the focus for a whole second
};

// The scene phase of a window: active while it has the focus; background while it is out of
// sight; inactive for the first second without the focus. After that second a window that lost
// the focus it had is in the background (on Wayland phone shells a switch to another app shows
// only as lost focus), and one that the platform never gave the focus since it was shown but
// still draws is active: it is in front, opened from a notification without a token the desktop
// accepts, and the user is looking at it.
ScenePhase scenePhaseOf(const WindowStanding& window);

} // namespace albrisa
