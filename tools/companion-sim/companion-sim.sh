#!/usr/bin/env bash
# Starts and stops the companion service stand-in beside running cloud emulators.
#   companion-sim.sh start STATE_DIR CLOUD_STATE_DIR   start on a free loopback port, wait until
#                                                      it listens; writes STATE_DIR/{base-url,pid}
#                                                      and keeps its mailbox in STATE_DIR/mailbox
#   companion-sim.sh stop STATE_DIR                    stop it by its process id
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
die() { echo "companion-sim: $*" >&2; exit 1; }

start() {
  local state_dir="$1" cloud_state="$2"
  [ -f "$cloud_state/settings.json" ] || die "no cloud emulators run in $cloud_state"
  mkdir -p "$state_dir"
  [ ! -f "$state_dir/pid" ] || stop "$state_dir"
  rm -f "$state_dir/port" "$state_dir/base-url"
  setsid node "$here/companion-sim.mjs" --cloud "$cloud_state/settings.json" --port 0 \
    --port-file "$state_dir/port" --mailbox "$state_dir/mailbox" >"$state_dir/companion-sim.log" 2>&1 &
  local pid=$!
  echo "$pid" >"$state_dir/pid"
  local deadline=$((SECONDS + 30))
  while [ ! -s "$state_dir/port" ]; do
    kill -0 "$pid" 2>/dev/null || { cat "$state_dir/companion-sim.log" >&2; die "it ended before it listened"; }
    [ "$SECONDS" -lt "$deadline" ] || die "it did not listen within 30 s"
    sleep 0.05
  done
  echo "http://127.0.0.1:$(cat "$state_dir/port")" >"$state_dir/base-url"
  echo "companion-sim: on $(cat "$state_dir/base-url")" >&2
}

stop() {
  local state_dir="$1" pid
  [ -f "$state_dir/pid" ] || return 0
  pid=$(cat "$state_dir/pid")
  rm -f "$state_dir/pid" "$state_dir/base-url"
  kill -TERM "$pid" 2>/dev/null || true
}

case "${1:-}" in
  start) [ $# -eq 3 ] || die "usage: companion-sim.sh start STATE_DIR CLOUD_STATE_DIR"; start "$2" "$3" ;;
  stop) [ $# -eq 2 ] || die "usage: companion-sim.sh stop STATE_DIR"; stop "$2" ;;
  *) die "usage: companion-sim.sh start STATE_DIR CLOUD_STATE_DIR | stop STATE_DIR" ;;
esac
