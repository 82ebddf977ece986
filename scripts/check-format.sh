#!/usr/bin/env bash
# Fails when a tracked C++ file is not formatted by clang-format 19, which Debian 12 and Debian 13
# both ship as clang-format-19 (their own default versions, 14 and 19, disagree on a few forms).
set -euo pipefail
cd "$(dirname "$0")/.."
format=clang-format-19
if ! command -v "$format" >/dev/null; then
    echo "$format is missing: scripts/install-deps.sh installs it" >&2
    exit 1
fi
bad=()
while IFS= read -r f; do
    "$format" --dry-run -Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done < <(git ls-files '*.cpp' '*.h')
if ((${#bad[@]})); then
    printf 'Not formatted by %s:\n' "$format"
    printf '  %s\n' "${bad[@]}"
    exit 1
fi
echo "Formatting ($format): all files clean"
