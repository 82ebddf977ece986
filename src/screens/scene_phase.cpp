/*
 * Derives one scene phase from the window's state; the checks run in order, so hidden beats
 * focused, and focus beats waiting.
 */
#include "screens/scene_phase.h"

namespace albrisa {

ScenePhase scenePhaseOf(const WindowStanding& window) {
    if (!window.shown || window.appHidden) {
        return ScenePhase::background;
    }
    if (window.focused) {
        return ScenePhase::active;
    }
    if (!window.waited) {
        return ScenePhase::inactive;
    }
    return window.exposed && !window.hadFocus ? ScenePhase::active : ScenePhase::background;
}

} // namespace albrisa
