#!/usr/bin/env bash
# Installs, with apt-get, exactly the Debian packages Albrisa needs that are missing.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config clang-format-19 ccache
    libicu-dev nlohmann-json3-dev libsqlite3-dev libcli11-dev
    libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-dev
    qt6-base-dev qcoro-qt6-dev
    libpulse-dev libsndfile1-dev pulseaudio pulseaudio-utils dbus-daemon dbus-bin
    desktop-file-utils xvfb at-spi2-core appstream lintian dpkg-dev libcap2-bin
    libxcb1-dev libxcb-xtest0-dev dunst openbox x11-utils
    qt6-wayland libwayland-dev wayland-protocols weston phoc grim
    qt6-declarative-dev qml6-module-qtquick qml6-module-qtquick-controls
    qml6-module-qtquick-templates qml6-module-qtquick-layouts qml6-module-qtquick-window
    qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
    qml6-module-qtquick-shapes qml6-module-qttest
    qt6-qpa-plugins fonts-material-design-icons-iconfont fonts-inter
)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo=()
if ((EUID != 0)); then
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
