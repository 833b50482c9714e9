#!/usr/bin/env bash
# Runs a command in a new Wine prefix with a private Xvfb, and removes both afterwards.
#   in_fresh_prefix.sh PREFIX COMMAND...
# Set CODBAR_KEEP_PREFIX=1 to keep the prefix for a look after a failure.
set -euo pipefail
prefix=$1
shift
# The session's own prefix: created, set up and served by wine-session.sh.
codbar_prefix=$prefix
# Wine would also turn the setup program's shortcut into a desktop entry on the host.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
rm -rf "$prefix"
CODBAR_XVFB=1
source "$(dirname "$0")/../../scripts/wine-session.sh"
finish() {
    codbar_wine_stop
    [ "${CODBAR_KEEP_PREFIX:-0}" = 1 ] || rm -rf "$prefix"
}
trap finish EXIT
codbar_wine_start
# No persistent server here: after each step `wineserver -w` waits until every program of the
# step has ended (the uninstaller goes on in a copy of itself) and the registry is on disk.
codbar_stop_server
wineserver -w
"$@"
