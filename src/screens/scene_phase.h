#pragma once

namespace albrisa {

// Where the app's window stands for the user: in use, shown but not in use (a short loss of
// focus), or gone from sight.
enum class ScenePhase { active, inactive, background };

} // namespace albrisa
