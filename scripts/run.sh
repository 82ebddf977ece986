#!/usr/bin/env bash
# Installs what is missing, builds, starts the alarm service (unless it already runs) and opens
# Albrisa. Without a session bus it runs everything on a private one; without a display it says
# so and exits 2.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

if [[ -z "${WAYLAND_DISPLAY:-}" && -z "${DISPLAY:-}" && "${QT_QPA_PLATFORM:-}" != offscreen ]]; then
    echo "albrisa: no display here (neither WAYLAND_DISPLAY nor DISPLAY is set); run this from a desktop session" >&2
    exit 2
fi

# The dependency check and the configure run once (again when install-deps.sh changes); later
# launches only build what changed, and the build configures itself again when a CMake file does.
if [[ -z "${ALBRISA_RUN_BUILT:-}" ]]; then
    checked="$root/build/run/dependencies-checked"
    if [[ ! -f "$checked" || scripts/install-deps.sh -nt "$checked" ]]; then
        scripts/install-deps.sh
        mkdir -p "$(dirname "$checked")"
        touch "$checked"
    fi
    if [[ ! -f build/build.ninja ]]; then
        cmake --preset default >/dev/null
    fi
    cmake --build --preset default --target albrisa albrisa-alarmd
fi
app="$root/build/src/albrisa/albrisa"
service="$root/build/src/alarmd/albrisa-alarmd"

# The bus starts either process on demand: the service for the app, and the app for a ringing
# alarm's buttons when it is closed.
services="${XDG_DATA_HOME:-$HOME/.local/share}/dbus-1/services"
if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]]; then
    services="$root/build/run/dbus-services"
fi
mkdir -p "$services"
printf '[D-BUS Service]\nName=app.albrisa.AlarmService\nExec=%s\n' "$service" \
    >"$services/app.albrisa.AlarmService.service"
printf '[D-BUS Service]\nName=app.albrisa.Albrisa\nExec=%s --gapplication-service\n' "$app" \
    >"$services/app.albrisa.Albrisa.service"

if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]]; then
    config="$root/build/run/session.conf"
    cat >"$config" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <servicedir>$services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
    echo "albrisa: no session bus; using a private one for this run"
    exec dbus-run-session --config-file="$config" -- env ALBRISA_RUN_BUILT=1 ALBRISA_PRIVATE_BUS=1 "$0" "$@"
fi

# The service starts at every login, so alarms ring after a restart with the app closed: a systemd
# user unit for the graphical session where a user manager runs, else an XDG autostart entry.
config_home="${XDG_CONFIG_HOME:-$HOME/.config}"
if [[ -z "${ALBRISA_PRIVATE_BUS:-}" ]]; then
    if systemctl --user show-environment >/dev/null 2>&1; then
        units="$config_home/systemd/user"
        mkdir -p "$units"
        sed "s|@CMAKE_INSTALL_FULL_BINDIR@/albrisa-alarmd|$service|" \
            resources/systemd/albrisa-alarmd.service.in >"$units/albrisa-alarmd.service"
        printf 'SystemdService=albrisa-alarmd.service\n' >>"$services/app.albrisa.AlarmService.service"
        systemctl --user daemon-reload
        systemctl --user enable albrisa-alarmd.service >/dev/null 2>&1
        echo "albrisa: the alarm service starts at every login (systemd user unit albrisa-alarmd.service, enabled)"
    else
        mkdir -p "$config_home/autostart"
        printf '[Desktop Entry]\nType=Application\nName=Albrisa alarm service\nExec=%s\nNoDisplay=true\nX-GNOME-Autostart-enabled=true\n' \
            "$service" >"$config_home/autostart/albrisa-alarmd.desktop"
        echo "albrisa: the alarm service starts at every login (autostart entry $config_home/autostart/albrisa-alarmd.desktop)"
    fi
fi

owned() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:app.albrisa.AlarmService 2>/dev/null |
        grep -q "boolean true"
}
if ! owned; then
    "$service" &
    for _ in $(seq 50); do
        owned && break
        sleep 0.1
    done
fi
exec "$app" "$@"
