#!/usr/bin/env bash
# The Debian package: builds it with CPack, holds it to lintian, and, as root, installs it,
# starts the installed service and app on a private bus, and removes it again.
# Usage: package_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
bus_pid=
app_pid=
service_pid=
cleanup() {
    [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null || true
    [[ -n "$service_pid" ]] && kill "$service_pid" 2>/dev/null || true
    [[ -n "$bus_pid" ]] && kill "$bus_pid" 2>/dev/null || true
    if dpkg-query -W -f='${Status}' albrisa 2>/dev/null | grep -q "install ok installed"; then
        dpkg -r albrisa >/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log") || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/albrisa_*.deb)
echo "built $(basename "$deb")"

# Clean: any error or warning fails; the informational tags are listed.
lintian --fail-on error,warning --tag-display-limit 0 "$deb" 2>&1 | grep -v "root privileges" || true
lintian --fail-on error,warning "$deb" >/dev/null 2>&1 || { echo "lintian: errors or warnings"; exit 1; }
echo "lintian: no errors or warnings"

if ((EUID != 0)); then
    echo "not root: the package is not installed"
    exit 77
fi
if dpkg-query -W -f='${Status}' albrisa 2>/dev/null | grep -q "install ok installed"; then
    echo "a package albrisa is installed already; leaving it alone"
    exit 77
fi

dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; exit 1; }
echo "installed"
if command -v getcap >/dev/null; then
    getcap /usr/bin/albrisa-alarmd | grep -q cap_wake_alarm || { echo "no cap_wake_alarm"; exit 1; }
fi

# A session bus of our own with the system's activation files: the installed ones start the
# service when albrisactl asks it.
# What the bus starts inherits its environment: nothing of this machine's user.
export XDG_DATA_HOME=$work/data XDG_STATE_HOME=$work/state XDG_RUNTIME_DIR=$work/runtime
export PULSE_SERVER=unix:/nonexistent QT_QPA_PLATFORM=offscreen
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
read -r address bus_pid < <(dbus-daemon --session --fork --print-address=1 --print-pid=1 | paste -sd' ')
export DBUS_SESSION_BUS_ADDRESS=$address
for _ in $(seq 100); do
    /usr/bin/albrisactl alarms >"$work/alarms.json" 2>/dev/null && break
    sleep 0.2
done
grep -q '^\[' "$work/alarms.json" || { echo "the installed service does not answer"; exit 1; }
echo "the installed service answers"
# The service outlives its bus: it is ended by hand.
service_pid=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetConnectionUnixProcessID string:app.albrisa.AlarmService |
    awk '/uint32/ {print $2}')

/usr/bin/albrisa >"$work/app.log" 2>&1 &
app_pid=$!
owned() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:app.albrisa.Albrisa 2>/dev/null | grep -q "boolean true"
}
for _ in $(seq 100); do
    owned && break
    sleep 0.2
done
owned || { cat "$work/app.log"; echo "the installed app does not answer"; exit 1; }
echo "the installed app answers"
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=

dpkg -r albrisa >/dev/null
[[ ! -e /usr/bin/albrisa ]] || { echo "removal left /usr/bin/albrisa"; exit 1; }
echo "removed"
