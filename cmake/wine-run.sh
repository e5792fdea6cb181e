#!/bin/sh
# Runs a Windows program here under Wine, in the given Wine prefix (made on
# first use), with Wine's own messages off: the cross build's emulator.
#
#   cmake/wine-run.sh WINEPREFIX PROGRAM.exe [ARGUMENTS...]
set -eu
"$(dirname "$0")/wine-server.sh" "$1" ensure
WINEPREFIX=$1
WINEDEBUG=-all
export WINEPREFIX WINEDEBUG
shift
exec "${ORDELINE_WINE:-/usr/lib/wine/wine64}" "$@"
