#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace albrisa {

// Whether the window gets Qt's own title bar and frame: not on a phone (chassis "handset"), where
// the shell's apps have none, nor where the compositor negotiates decorations
// (zxdg_decoration_manager_v1). Qt 6.4 never asks such a compositor for its own; it either
// draws them itself (KWin, sway) or, like phoc, wants none. Elsewhere (weston, GNOME) Qt draws
// them. `globals` absent: the compositor was not reached.
bool wantsClientDecorations(const std::optional<QStringList>& globals, const QString& chassis);

// The chassis as hostnamed tells it, read from where it reads it: /etc/machine-info's CHASSIS,
// else the device tree's chassis-type (phones). Empty when neither says.
QString readChassis();

// On Wayland, switches Qt's decorations off (QT_WAYLAND_DISABLE_WINDOWDECORATION) when the
// window should have none. Qt reads the switch when it makes the first window, so this runs
// before; a switch the user set is kept.
QCoro::Task<> chooseWindowDecorations();

} // namespace albrisa
