#!/usr/bin/env bash
# Takes the README's screenshot of the window under Xvfb: docs/window.png, the window after
# typing 1234567 with the check-digit option. Builds the program first.
#   screenshot.sh [output.png] [dpi]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
out=${1:-docs/window.png}
dpi=${2:-96}

bash scripts/install-deps.sh test
cmake --preset windows >/dev/null
cmake --build --preset windows --target codbar >/dev/null

CODBAR_XVFB=1
# A prefix of its own, so that the DPI set here touches nothing else.
codbar_prefix="$root/build/wineprefix-shot-$dpi"
source scripts/wine-session.sh
codbar_wine_start
trap codbar_wine_stop EXIT
wine reg add "HKCU\\Control Panel\\Desktop" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
codbar_wine_restart

wine build/windows/bin/codbar.exe >/dev/null 2>&1 &
id=$(codbar_wait_for_window "Codes barre 2 de 5")
xdotool type --delay 50 1234567
xdotool key --delay 100 Tab Tab Tab Tab Tab space
sleep 1
mkdir -p "$(dirname "$out")"
import -window "$id" "$out"
echo "wrote $out"
