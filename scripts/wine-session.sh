# Sourced by the run, test and screenshot scripts: a private Wine prefix and a display.
#
# Sets WINEPREFIX and WINEDEBUG, starts Xvfb when there is no display (or when CODBAR_XVFB=1),
# creates the prefix on first use and keeps one persistent wineserver with Wine's services already
# running, so that the programs started afterwards (ctest's) neither wait for the prefix nor leave
# service processes holding their output pipes. Call codbar_wine_stop when done.

codbar_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$codbar_root/build/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installer dialogs: the program needs neither.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
codbar_xvfb_pid=

codbar_start_xvfb() {
    local n
    for n in $(seq 91 140); do
        [ -e "/tmp/.X$n-lock" ] && continue
        Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
        codbar_xvfb_pid=$!
        export DISPLAY=":$n"
        for _ in $(seq 50); do
            xdpyinfo >/dev/null 2>&1 && return 0
            kill -0 "$codbar_xvfb_pid" 2>/dev/null || break
            sleep 0.1
        done
    done
    echo "could not start Xvfb" >&2
    return 1
}

codbar_wine_start() {
    if [ -z "${DISPLAY:-}" ] || [ "${CODBAR_XVFB:-0}" = 1 ]; then
        codbar_start_xvfb || return 1
    fi
    mkdir -p "$(dirname "$WINEPREFIX")"
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        wineboot --init >/dev/null 2>&1 </dev/null
    fi
    # Wine's own fonts (Tahoma, MS Sans Serif, Marlett for the title bar buttons) come with
    # Debian's fonts-wine, in a folder this build of Wine does not read: the prefix's Fonts
    # folder is read.
    local fonts="$WINEPREFIX/drive_c/windows/Fonts"
    if [ -d /usr/share/wine/fonts ] && [ -d "$fonts" ]; then
        cp -n /usr/share/wine/fonts/*.ttf "$fonts/" 2>/dev/null || true
    fi
    # One server for the whole session: wait until any earlier one has gone, then start it.
    wineserver -k 2>/dev/null || true
    wineserver -w
    wineserver -p
    # Under our own Xvfb no window manager draws frames: Wine draws the title bar and border
    # itself and does not wait for a window manager when a window is hidden. On a desktop the
    # window manager does both, as usual.
    local own_frames=Y
    [ -n "$codbar_xvfb_pid" ] && own_frames=N
    wine reg add "HKCU\\Software\\Wine\\X11 Driver" /v Decorated /d $own_frames /f >/dev/null 2>&1 </dev/null
    wine reg add "HKCU\\Software\\Wine\\X11 Driver" /v Managed /d $own_frames /f >/dev/null 2>&1 </dev/null
    wine cmd /c exit >/dev/null 2>&1 </dev/null
}

# Prints the X window id of the first window whose title contains $1, waiting up to 10 s for it
# to open, and gives it the input focus (there is no window manager to do it).
codbar_wait_for_window() {
    local id=
    for _ in $(seq 100); do
        id=$(xdotool search --name "$1" 2>/dev/null | head -1 || true)
        [ -n "$id" ] && break
        sleep 0.1
    done
    [ -n "$id" ] || { echo "no window titled '$1' opened" >&2; return 1; }
    sleep 0.5
    xdotool windowfocus --sync "$id" 2>/dev/null || true
    echo "$id"
}

# Starts Wine again, e.g. after a registry setting that is read at start.
codbar_wine_restart() {
    wineserver -k 2>/dev/null || true
    wineserver -w
    wineserver -p
    wine cmd /c exit >/dev/null 2>&1 </dev/null
}

codbar_wine_stop() {
    wineserver -k 2>/dev/null || true
    if [ -n "$codbar_xvfb_pid" ]; then
        kill "$codbar_xvfb_pid" 2>/dev/null || true
        wait "$codbar_xvfb_pid" 2>/dev/null || true
    fi
}
