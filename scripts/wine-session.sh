# Sourced by the run, test and screenshot scripts: a Wine prefix of the project's and a display.
#
# The prefix is the project's own, under build/, whatever WINEPREFIX the shell exports: the
# tests' build/wineprefix, or the one a script names in codbar_prefix before sourcing this file.
# Only in its own prefix does a session create the prefix, copy fonts into it, set the registry
# and run a persistent wineserver, which it starts and ends itself, so that the programs started
# afterwards (ctest's) neither wait for the prefix nor leave service processes holding their
# output pipes. A prefix the user names (codbar_prefix_is_users=1, from run.sh) is used as it is:
# nothing is written into it and its wineserver is left alone.
#
# Sets WINEPREFIX and WINEDEBUG; codbar_wine_start starts Xvfb when there is no display (or when
# CODBAR_XVFB=1). Call codbar_wine_stop when done.

codbar_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX=${codbar_prefix:-$codbar_root/build/wineprefix}
codbar_prefix_is_users=${codbar_prefix_is_users:-0}
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installer dialogs: the program needs neither.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
codbar_xvfb_pid=
codbar_server_pid=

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

# Starts this session's persistent wineserver in the foreground of a background job, so that its
# process id is known and only it is ended later. A server that Wine starts on its own (wineboot's)
# ends a few seconds after its last program: wait for that one. Any other server already running
# in the prefix belongs to someone else, and the session stops rather than end it.
codbar_start_server() {
    local status
    for _ in $(seq 100); do
        wineserver -f -p </dev/null >/dev/null 2>&1 &
        codbar_server_pid=$!
        sleep 0.2
        if kill -0 "$codbar_server_pid" 2>/dev/null; then
            return 0
        fi
        status=0
        wait "$codbar_server_pid" || status=$?
        codbar_server_pid=
        [ "$status" = 2 ] || { echo "wineserver failed to start ($status)" >&2; return 1; }
    done
    echo "A Wine session is already running in $WINEPREFIX (another run of these scripts?)." >&2
    echo "End it first: WINEPREFIX=$WINEPREFIX wineserver -k" >&2
    return 1
}

# Ends the server this session started, with the programs it runs: all of them run in the
# session's own prefix.
codbar_stop_server() {
    [ -n "$codbar_server_pid" ] || return 0
    wineserver -k 2>/dev/null || true
    wait "$codbar_server_pid" 2>/dev/null || true
    codbar_server_pid=
}

codbar_wine_start() {
    if [ -z "${DISPLAY:-}" ] || [ "${CODBAR_XVFB:-0}" = 1 ]; then
        codbar_start_xvfb || return 1
    fi
    [ "$codbar_prefix_is_users" = 1 ] && return 0

    mkdir -p "$(dirname "$WINEPREFIX")"
    # A prefix made before Wine's 32-bit loader (wine32) was installed has an empty syswow64,
    # and Wine then starts no program in it ("could not load kernel32.dll"): being the
    # project's own, it is made again.
    if [ -f "$WINEPREFIX/system.reg" ] && [ -x /usr/lib/wine/wine ] &&
        [ ! -e "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ]; then
        rm -rf "$WINEPREFIX"
    fi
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
    codbar_start_server || return 1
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

# Starts Wine again in the session's own prefix, e.g. after a registry setting read at start.
codbar_wine_restart() {
    [ "$codbar_prefix_is_users" = 1 ] && return 0
    codbar_stop_server
    codbar_start_server || return 1
    wine cmd /c exit >/dev/null 2>&1 </dev/null
}

codbar_wine_stop() {
    codbar_stop_server
    if [ -n "$codbar_xvfb_pid" ]; then
        kill "$codbar_xvfb_pid" 2>/dev/null || true
        wait "$codbar_xvfb_pid" 2>/dev/null || true
    fi
}
