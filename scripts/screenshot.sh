#!/usr/bin/env bash
# Takes the README's screenshot of the window under Xvfb: docs/window.png, the window after
# typing 1234567 with the check-digit option. Builds the program first. With "menu", the
# preview's menu is open in the picture (docs/window-copy-picture.png).
#   screenshot.sh [output.png] [dpi] [menu]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
out=${1:-docs/window.png}
dpi=${2:-96}
menu=${3:-}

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
if [ "$menu" = menu ]; then
    # The menu is a window of its own over the main one: the screen is taken, cut to the window.
    eval "$(xdotool getwindowgeometry --shell "$id")"
    xdotool mousemove $((X + WIDTH / 3)) $((Y + HEIGHT / 2)) click 3
    sleep 1
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out"
    xdotool key Escape
else
    import -window "$id" "$out"
fi
echo "wrote $out"
