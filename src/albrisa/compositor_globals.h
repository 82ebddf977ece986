#pragma once

#include <QCoroTask>
#include <QStringList>

#include <chrono>
#include <optional>

namespace albrisa {

// The interface names of the globals the Wayland compositor of WAYLAND_DISPLAY offers, listed
// on a short connection of its own. Nothing waits: the answer is read when the socket is
// readable. Absent when there is no compositor, or none answered within `timeout`.
QCoro::Task<std::optional<QStringList>> compositorGlobals(std::chrono::milliseconds timeout);

} // namespace albrisa
