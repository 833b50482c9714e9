#!/usr/bin/env bash
# Types 1234567 into the running program, ticks the check-digit option with the keyboard, takes
# a screenshot of the window and has zbar read the preview's barcode: it must be 12345670.
#   preview_scan_test.sh PROGRAM.exe OUTPUT.png
# Runs in the Wine session and display of scripts/test.sh.
set -euo pipefail
source "$(dirname "$0")/../../scripts/wine-session.sh"
program=$1
shot=$2
wine "$program" >/dev/null 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT

id=$(codbar_wait_for_window "Codes barre 2 de 5")
xdotool type --delay 30 1234567
# From the input box, the fifth Tab reaches the check box; Space ticks it.
xdotool key --delay 50 Tab Tab Tab Tab Tab space
sleep 0.5
import -window "$id" "$shot"
decoded=$(zbarimg --quiet --raw "$shot" 2>/dev/null || true)
echo "decoded: ${decoded:-nothing}"
[ "$decoded" = 12345670 ]
