#!/usr/bin/env bash
# Runs a window test program on a virtual display with a light window manager (openbox) and a
# tray host (trayer), inside its own session bus so no helper daemon outlives the run.
# Usage: run-under-xvfb.sh [--no-tray-host] PROGRAM [ARGS...]
#   --no-tray-host  leave out trayer, for a desktop without an XEmbed tray
set -euo pipefail
tray_host=1
if [ "${1:-}" = --no-tray-host ]; then
  tray_host=0
  shift
fi
# GLib, GTK and WebKit keep one-time allocations for the life of the process.
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export NO_AT_BRIDGE=1
# A GoogleTest program writes this file as its tests start and removes it once they have all run,
# so one that ends on the way (an _Exit, with whatever code) is caught. Other programs (the
# desktop benchmark) never write it.
marker_dir=$(mktemp -d)
trap 'rm -rf "$marker_dir"' EXIT
premature="$marker_dir/premature-exit"
export TEST_PREMATURE_EXIT_FILE="$premature"
status=0
dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" bash -c '
  tray_host=$1
  shift
  openbox --sm-disable >/dev/null 2>&1 &
  helpers=$!
  if [ "$tray_host" = 1 ]; then
    trayer --edge top --align right --widthtype request --height 32 --SetDockType true \
      --transparent false >/dev/null 2>&1 &
    helpers="$helpers $!"
  fi
  status=0
  "$@" || status=$?
  kill $helpers 2>/dev/null || true
  wait 2>/dev/null || true
  exit "$status"
' run-under-xvfb "$tray_host" "$@" || status=$?
if [ -e "$premature" ]; then
  echo "run-under-xvfb: $1 ended before its tests had finished" >&2
  [ "$status" -ne 0 ] || status=1
fi
exit "$status"
