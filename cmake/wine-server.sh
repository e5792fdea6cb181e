#!/bin/sh
# The Wine server of a Wine prefix, for cmake/wine-run.sh and ctest:
#
#   cmake/wine-server.sh WINEPREFIX ensure   makes the prefix on first use
#                                            and starts a server unless one runs
#   cmake/wine-server.sh WINEPREFIX start    the same, with one server for a
#                                            whole test run in place of any other
#   cmake/wine-server.sh WINEPREFIX stop     ends the prefix's server
#
# Without a running server every program start makes one, which costs it
# about 2.7 s. A server, and the Wine services (services.exe, winedevice.exe,
# ...) that the first program under it starts, keep the standard output and
# error they were started with, and a test or build step that started them
# would wait for them to end: here all are started on /dev/null.
set -eu
WINEPREFIX=$1
WINEDEBUG=-all
export WINEPREFIX WINEDEBUG
wine=${ORDELINE_WINE:-/usr/lib/wine/wine64}
wineserver=${ORDELINE_WINESERVER:-/usr/lib/wine/wineserver}

# wineserver -pN: the server ends N seconds after its last program. Status 2:
# a server already runs in this prefix. A new one gets its services from a
# program that does nothing.
server() {
  status=0
  "$wineserver" "-p$1" < /dev/null > /dev/null 2>&1 || status=$?
  if [ "$status" -eq 0 ]; then
    "$wine" cmd /c exit < /dev/null > /dev/null 2>&1
  elif [ "$status" -ne 2 ]; then
    echo "wine-server: wineserver failed with status $status" >&2
    exit 1
  fi
}

# A lock keeps two first runs from making the prefix at once; the mark
# is left once wineboot has made it whole.
made() {
  [ ! -f "$WINEPREFIX/.made" ] || return 0
  mkdir -p "$WINEPREFIX"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.made" ]; then
      server 5
      "$wine" wineboot --init < /dev/null > /dev/null 2>&1
      touch "$WINEPREFIX/.made"
    fi
  ) 9> "$WINEPREFIX.lock"
}

case "${2:-}" in
  ensure)
    made
    server 5
    ;;
  start)
    made
    "$wineserver" -k < /dev/null > /dev/null 2>&1 || true
    "$wineserver" -w < /dev/null > /dev/null 2>&1 || true
    # Persistent for the test run; should the run be cut short before its
    # stop, the server still ends on its own when left idle for ten minutes.
    server 600
    ;;
  stop)
    "$wineserver" -k < /dev/null > /dev/null 2>&1 || true
    ;;
  *)
    echo "usage: cmake/wine-server.sh WINEPREFIX ensure|start|stop" >&2
    exit 2
    ;;
esac
