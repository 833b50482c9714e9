#!/usr/bin/env bash
# Installs what is missing, builds the Windows program into build/windows-app/bin/ and starts it
# (through Wine on Linux, in the prefix build/wineprefix-run, or in $CODBAR_WINEPREFIX if set).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

if [ "$(uname -s)" = Linux ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: the program opens a window, so it needs a graphical session." >&2
    echo "Start it from a desktop, or under a virtual display: xvfb-run -a bash scripts/run.sh" >&2
    exit 1
fi

bash scripts/install-deps.sh run
# A build folder of its own, without the tests, so that the test build keeps its settings.
cmake --preset windows -B build/windows-app -DCODBAR_BUILD_TESTS=OFF
cmake --build build/windows-app --target codbar

# A Wine prefix of the project's own, unless CODBAR_WINEPREFIX names another one: that one is
# used as it is, and an exported WINEPREFIX is never touched.
if [ -n "${CODBAR_WINEPREFIX:-}" ]; then
    codbar_prefix=$CODBAR_WINEPREFIX
    codbar_prefix_is_users=1
else
    codbar_prefix=$root/build/wineprefix-run
fi
source scripts/wine-session.sh
codbar_wine_start
trap codbar_wine_stop EXIT
wine "$root/build/windows-app/bin/codbar.exe"
