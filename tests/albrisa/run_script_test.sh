#!/usr/bin/env bash
# scripts/run.sh on a session bus without a systemd user manager (as in CI): it leaves an XDG
# autostart entry that starts the built service at the next login, says so, and opens the app.
set -euo pipefail
root=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home
export QT_QPA_PLATFORM=offscreen PULSE_SERVER=unix:/nonexistent ALBRISA_RUN_BUILT=1
unset WAYLAND_DISPLAY DISPLAY
dbus-run-session -- bash -c '
    "$1/scripts/run.sh" --background >"$HOME/run.log" 2>&1 &
    app=$! # run.sh becomes the app; the service it started is its child
    for _ in $(seq 100); do
        grep -q "starts at every login" "$HOME/run.log" 2>/dev/null && break
        sleep 0.1
    done
    sleep 1
    pkill -P "$app" || true
    kill "$app" 2>/dev/null || true
    wait
' _ "$root"
cat "$home/run.log"
entry=$home/config/autostart/albrisa-alarmd.desktop
grep -q "autostart entry $entry" "$home/run.log"
grep -qx "Exec=$root/build/src/alarmd/albrisa-alarmd" "$entry"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry"
fi
echo "run_script_test: ok"
