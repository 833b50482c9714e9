#!/usr/bin/env bash
# Installs what is missing, builds the Windows program and starts it (through Wine on Linux).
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

source scripts/wine-session.sh
codbar_wine_start
trap codbar_wine_stop EXIT
wine "$root/build/windows-app/bin/codbar.exe"
