#!/usr/bin/env bash
# scripts/run.sh leaves the user's own Wine alone. A user prefix runs a program (notepad); run.sh
# is started once with WINEPREFIX pointing at that prefix, and once with CODBAR_WINEPREFIX naming
# it. Each time the program's window is closed with Alt+F, and afterwards notepad still runs and
# the prefix's registry (as its wineserver holds it) and Fonts folder are as they were.
#   run_script_test.sh WORK_FOLDER
# Runs on the display of scripts/test.sh's session.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$1
user_prefix=$work/user-prefix
export WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
source "$root/scripts/wine-session.sh"   # for codbar_wait_for_window

in_user_prefix() { WINEPREFIX=$user_prefix "$@"; }

# What a session could change in the prefix: the settings in the registry, as its running server
# holds them, and the fonts. Left out is what Wine itself keeps up to date on its own schedule:
# HKLM\System (live service and device state), the host's network cards (added a while after a
# new prefix starts) and the volatile key HKCU\Software\Wine\Temporary System Parameters.
snapshot() {
    local out=$1 key
    : >"$out"
    for key in HKCU HKLM\\Software; do
        in_user_prefix wine reg export "$key" "Z:${work//\//\\}\\key.reg" /y >/dev/null 2>&1 </dev/null
        iconv -f UTF-16 -t UTF-8 "$work/key.reg" |
            awk '/^\[/ { live = index($0, "\\Software\\Wine\\Temporary System Parameters") ||
                              index($0, "\\CurrentVersion\\NetworkCards") }
                 !live' >>"$out"
    done
    ls -l "$user_prefix/drive_c/windows/Fonts" >>"$out"
}

rm -rf "$work"
mkdir -p "$work"
in_user_prefix wineboot --init >/dev/null 2>&1 </dev/null
in_user_prefix wine notepad >/dev/null 2>&1 </dev/null &
notepad=$!
# This prefix and its server are the test's own: end them whatever happens.
trap 'in_user_prefix wineserver -k 2>/dev/null || true; wait $notepad 2>/dev/null || true' EXIT
codbar_wait_for_window Notepad >/dev/null
snapshot "$work/before"

status=0
for how in WINEPREFIX CODBAR_WINEPREFIX; do
    echo "run.sh with $how=$user_prefix"
    env "$how=$user_prefix" bash "$root/scripts/run.sh" >"$work/run-$how.log" 2>&1 &
    run=$!
    # The first run builds the program and makes the project's prefix: minutes, not seconds.
    id=
    for _ in $(seq 600); do
        kill -0 $run 2>/dev/null || break
        id=$(xdotool search --name "Codes barre 2 de 5" 2>/dev/null | head -1 || true)
        [ -n "$id" ] && break
        sleep 1
    done
    if [ -z "$id" ]; then
        echo "no window of the program"
        cat "$work/run-$how.log"
        kill $run 2>/dev/null || true
        exit 1
    fi
    id=$(codbar_wait_for_window "Codes barre 2 de 5")
    xdotool key --window "$id" alt+f
    wait $run || { echo "run.sh ended with status $?"; cat "$work/run-$how.log"; status=1; }

    if ! kill -0 $notepad 2>/dev/null || [ -z "$(xdotool search --name Notepad 2>/dev/null)" ]; then
        echo "the program in the user's prefix did not survive"
        status=1
    fi
    snapshot "$work/after"
    if ! diff -q "$work/before" "$work/after" >/dev/null; then
        echo "the user's prefix changed:"
        diff "$work/before" "$work/after" | head -20 || true
        status=1
    fi
done
# With only WINEPREFIX exported, the program ran in the project's prefix.
[ -f "$root/build/wineprefix-run/system.reg" ] || { echo "no build/wineprefix-run"; status=1; }
exit $status
