#!/usr/bin/env bash
# Runs a command of this tree inside a Debian 13 (trixie) root, as root, in mount, PID and network
# namespaces of its own: nothing stays mounted or running afterwards, and the tests inside reach
# only the servers they start.
#
# Usage: scripts/debian13.sh COMMAND [ARG...]   e.g. scripts/debian13.sh scripts/test.sh sanitize
#
# The root is made with debootstrap from the mirror that this machine's apt sources name, with the
# packages of scripts/install-deps.sh, and kept under $ALBRISA_ROOT_CACHE (default
# /var/cache/albrisa) keyed on that package list, so a later run reuses it. Each run sees it
# through an overlay that is dropped afterwards; only the compiler cache is kept. The tree is
# mounted at /src, and its build folders at /src/build* are the root's own, so the machine's
# builds and the root's never mix.
set -euo pipefail
cd "$(dirname "$0")/.."
tree=$(pwd)
suite=trixie

if ((EUID != 0)); then
    echo "debian13.sh: needs root (debootstrap, mounts and namespaces)" >&2
    exit 1
fi
if (($# == 0)); then
    echo "usage: scripts/debian13.sh COMMAND [ARG...]" >&2
    exit 2
fi

# The URI of the first apt source that serves this machine's own Debian release from the main
# archive: the same mirror then serves Debian 13.
host_mirror() {
    local codename
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
        [[ -r "$f" ]] || continue
        awk -v want="$codename" '
            function flush() {
                if (uri != "" && found) { print uri; exit }
                uri = ""; found = 0
            }
            /^[[:space:]]*$/ { flush(); next }
            /^URIs:/ { uri = $2 }
            /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == want) found = 1 }
            END { flush() }
        ' "$f"
    done
    if [[ -r /etc/apt/sources.list ]]; then
        awk -v want="$codename" '$1 == "deb" && $0 !~ /\[/ && $3 == want { print $2 } \
            $1 == "deb" && $0 ~ /\[/ { for (i = 2; i <= NF; i++) if ($i ~ /\]$/) { \
                if ($(i + 2) == want) print $(i + 1); break } }' /etc/apt/sources.list
    fi
}

cache=${ALBRISA_ROOT_CACHE:-/var/cache/albrisa}
# What goes into the root: the package list, and the way debootstrap makes it.
bootstrap=(--variant=minbase --include=git,ca-certificates)
key=$({ cat scripts/install-deps.sh; echo "$suite ${bootstrap[*]}"; } | sha256sum | cut -c1-16)
root="$cache/debian13-$key"
ccache_dir="$cache/debian13-ccache"
mkdir -p "$cache" "$ccache_dir"

# Sets up the root's mounts at $1 (already inside the new mount namespace) with the tree at /src.
mount_into() {
    local r=$1
    mount -t proc proc "$r/proc"
    mount -t sysfs -o ro sysfs "$r/sys"
    mount -t tmpfs -o mode=755 dev "$r/dev"
    local d
    for d in null zero full random urandom tty; do
        touch "$r/dev/$d"
        mount --bind "/dev/$d" "$r/dev/$d"
    done
    mkdir -p "$r/dev/pts" "$r/dev/shm"
    mount -t devpts -o newinstance,ptmxmode=0666,mode=620 devpts "$r/dev/pts"
    ln -s pts/ptmx "$r/dev/ptmx"
    ln -s /proc/self/fd "$r/dev/fd"
    mount -t tmpfs -o mode=1777 shm "$r/dev/shm"
    mount -t tmpfs -o mode=1777 tmp "$r/tmp"
    mount -t tmpfs -o mode=755 run "$r/run"
    mkdir -p "$r/src"
    mount --bind "$tree" "$r/src"
}

make_root() {
    local mirror
    mirror=$(host_mirror | head -n1)
    if [[ -z "$mirror" ]]; then
        echo "debian13.sh: no Debian mirror found in this machine's apt sources" >&2
        exit 1
    fi
    if ! command -v debootstrap >/dev/null; then
        apt-get update -q
        DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends debootstrap
    fi
    local staging="$root.new"
    rm -rf "$staging"
    echo "debian13.sh: making a Debian 13 root from $mirror"
    debootstrap "${bootstrap[@]}" "$suite" "$staging" "$mirror"
    # The packages come in with the network; the tests later run without it.
    cp /etc/resolv.conf "$staging/etc/resolv.conf"
    export tree staging
    unshare --mount --propagation private --pid --fork --kill-child bash -c "$(declare -f mount_into)"'
        set -euo pipefail
        mount_into "$staging"
        chroot "$staging" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
            bash -c "apt-get update -q && /src/scripts/install-deps.sh && apt-get clean \
                && dbus-uuidgen --ensure=/etc/machine-id"'
    rm -f "$staging/etc/resolv.conf"
    touch "$staging/.albrisa-complete"
    mv "$staging" "$root"
}

# One maker of a root at a time; a root without its mark was cut short and is made again.
exec 9>"$cache/debian13.lock"
flock 9
if [[ ! -e "$root/.albrisa-complete" ]]; then
    rm -rf "$root"
    # Roots of older package lists are no longer used.
    find "$cache" -maxdepth 1 -name 'debian13-*' -type d ! -name 'debian13-ccache' \
        ! -name 'debian13-builds' ! -path "$root" -exec rm -rf {} +
    make_root
fi
flock -u 9

run=$(mktemp -d "$cache/run.XXXXXX")
trap 'rm -rf "$run"' EXIT
mkdir -p "$run/upper" "$run/work" "$run/merged"
# The build folders go with the run, unless ALBRISA_DEBIAN13_BUILDS names a folder to keep them in.
builds=${ALBRISA_DEBIAN13_BUILDS:-$run/builds}
mkdir -p "$builds"

export tree root run builds ccache_dir
unshare --mount --propagation private --pid --net --fork --kill-child bash -c "$(declare -f mount_into)"'
    set -euo pipefail
    # Nothing in the tests needs more than Unix sockets; the loopback is up where ip is at hand.
    if command -v ip >/dev/null; then
        ip link set lo up
    fi
    mount -t overlay overlay -o lowerdir="$root",upperdir="$run/upper",workdir="$run/work" \
        "$run/merged"
    mount_into "$run/merged"
    for b in build build-sanitize; do
        mkdir -p "$tree/$b" "$builds/$b"
        mount --bind "$builds/$b" "$run/merged/src/$b"
    done
    mkdir -p "$run/merged/root/.cache/ccache"
    mount --bind "$ccache_dir" "$run/merged/root/.cache/ccache"
    exec chroot "$run/merged" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
        LANG=C.UTF-8 CI="${CI:-}" CCACHE_DIR=/root/.cache/ccache \
        bash -c "cd /src && exec \"\$@\"" debian13 "$@"' debian13 "$@"
