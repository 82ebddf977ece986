#!/usr/bin/env bash
# scripts/run.sh's build step: the first launch checks the dependencies and configures, later ones
# only build; a changed install-deps.sh is run again. Run in a copy of the scripts with
# stand-ins for install-deps.sh and cmake that record their calls; the script's later steps fail
# there, which is of no matter.
set -uo pipefail
root=$1
fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
mkdir -p "$fake/scripts" "$fake/bin" "$fake/home"
cp "$root/scripts/run.sh" "$fake/scripts/run.sh"
printf '#!/usr/bin/env bash\necho install-deps >>"%s/calls"\n' "$fake" >"$fake/scripts/install-deps.sh"
cat >"$fake/bin/cmake" <<FAKE
#!/usr/bin/env bash
echo "cmake \$*" >>"$fake/calls"
if [[ "\$1" == --preset ]]; then mkdir -p build && touch build/build.ninja; fi
FAKE
chmod +x "$fake/scripts/install-deps.sh" "$fake/bin/cmake"

launch() {
    env -i PATH="$fake/bin:/usr/bin:/bin" HOME="$fake/home" QT_QPA_PLATFORM=offscreen \
        DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent ALBRISA_PRIVATE_BUS=1 \
        timeout 20 bash "$fake/scripts/run.sh" >/dev/null 2>&1
    cat "$fake/calls"
    rm -f "$fake/calls"
}
expect() {
    if [[ "$1" != "$2" ]]; then
        printf 'run_script_build_test: %s\nexpected:\n%s\ngot:\n%s\n' "$3" "$2" "$1" >&2
        exit 1
    fi
}
build="cmake --build --preset default --target albrisa albrisa-alarmd"
expect "$(launch)" "$(printf 'install-deps\ncmake --preset default\n%s' "$build")" "first launch"
expect "$(launch)" "$build" "second launch"
touch -d '+1 minute' "$fake/scripts/install-deps.sh"
expect "$(launch)" "$(printf 'install-deps\n%s' "$build")" "after install-deps.sh changed"
echo "run_script_build_test: ok"
