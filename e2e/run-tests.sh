#!/usr/bin/env bash
# Runs the end-to-end suite: Playwright drives Debian's chromium against the program in serve mode,
# the League client simulator and the Data Dragon stand-in.
#   e2e/run-tests.sh [BUILD_DIR] [playwright test arguments...]
# BUILD_DIR (a CMake build folder; or env BRISVANE_BUILD_DIR, default build/) holds bin/brisvane
# and bin/lcu-sim
# (BRISVANE_PROGRAM and BRISVANE_LCU_SIM name them directly); traces, failure screenshots and
# saved screenshots go to BUILD_DIR/artifacts/e2e/ (or BRISVANE_E2E_ARTIFACTS).
#
# Everything the suite starts runs with HOME, the XDG folders and TMPDIR inside one temporary
# folder, removed at the end, and in one process group, which is emptied at the end whatever
# happened; anything still alive then is named and fails the run.
set -euo pipefail
e2e_dir="$(cd "$(dirname "$0")" && pwd)"
repo_dir="$(cd "$e2e_dir/.." && pwd)"

build_dir="${BRISVANE_BUILD_DIR:-$repo_dir/build}"
if [ $# -gt 0 ] && [ -f "$1/CMakeCache.txt" ]; then
  build_dir="$1"
  shift
fi
build_dir="$(cd "$build_dir" && pwd)"
export BRISVANE_PROGRAM="${BRISVANE_PROGRAM:-$build_dir/bin/brisvane}"
export BRISVANE_LCU_SIM="${BRISVANE_LCU_SIM:-$build_dir/bin/lcu-sim}"
for program in "$BRISVANE_PROGRAM" "$BRISVANE_LCU_SIM"; do
  if [ ! -x "$program" ]; then
    echo "e2e: $program is missing; build the targets brisvane and lcu-sim" >&2
    exit 1
  fi
done

if [ -z "${BRISVANE_CHROMIUM:-}" ]; then
  # The binary behind Debian's wrapper script; the wrapper prints a harmless shell error here.
  if [ -x /usr/lib/chromium/chromium ]; then
    BRISVANE_CHROMIUM=/usr/lib/chromium/chromium
  elif command -v chromium >/dev/null; then
    BRISVANE_CHROMIUM="$(command -v chromium)"
  else
    echo "e2e: chromium is not installed (scripts/install-deps installs it)" >&2
    exit 1
  fi
fi
export BRISVANE_CHROMIUM BRISVANE_BUILD_DIR="$build_dir"
export BRISVANE_E2E_ARTIFACTS="${BRISVANE_E2E_ARTIFACTS:-$build_dir/artifacts/e2e}"
mkdir -p "$BRISVANE_E2E_ARTIFACTS"

# Several build folders share e2e/, and several runs may go at once: each holds a shared lock while
# it reads node_modules, and takes it exclusively only to install, when node_modules is missing or
# older than the lock file. npm runs with the real HOME, where its cache lives.
exec 9>"$e2e_dir/.npm.lock"
marker="$e2e_dir/node_modules/.package-lock.json"
installed() { [ -f "$marker" ] && [ ! "$e2e_dir/package-lock.json" -nt "$marker" ]; }
flock -s 9
if ! installed; then
  flock -u 9
  flock -x 9
  if ! installed; then
    echo "e2e: installing the harness's packages (npm ci)"
    (cd "$e2e_dir" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
    touch "$marker"
  fi
  flock -s 9
fi

# Playwright empties its output folder when it starts: runs that share the artifacts folder take
# turns.
exec 8>"$BRISVANE_E2E_ARTIFACTS/.run.lock"
if ! flock -n -x 8; then
  echo "e2e: another run is using $BRISVANE_E2E_ARTIFACTS; waiting for it to end"
  flock -x 8
fi

run_root="$(mktemp -d "${TMPDIR:-/tmp}/brisvane-e2e-run.XXXXXX")"
mkdir -p "$run_root/home" "$run_root/tmp" "$run_root/runtime"
chmod 700 "$run_root/runtime"
export HOME="$run_root/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
export XDG_CACHE_HOME="$HOME/.cache" XDG_STATE_HOME="$HOME/.local/state"
export XDG_RUNTIME_DIR="$run_root/runtime" TMPDIR="$run_root/tmp"
export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1

suite_pid=""
# The processes of this run: the suite's group, and those that left it (Playwright starts chromium
# in a group of its own) but name this run's folder on their command line, as chromium's profile
# folder and the program's settings file do.
run_processes() {
  [ -n "$suite_pid" ] && pgrep -g "$suite_pid" || true
  local file pid command
  for file in /proc/[0-9]*/cmdline; do
    pid="${file#/proc/}"
    pid="${pid%/cmdline}"
    [ "$pid" != "$$" ] || continue
    command="$(tr '\0' ' ' 2>/dev/null <"$file")" || continue
    [[ "$command" != *"$run_root"* ]] || echo "$pid"
  done
}
# The pids given on stdin that are not zombies (ended, waiting for their parent to read it).
alive() {
  local pid state
  while read -r pid; do
    state="$(awk '{print $3}' 2>/dev/null <"/proc/$pid/stat")" || continue
    [ "$state" = Z ] || echo "$pid"
  done
}
# Ends every process of this run still alive; prints them and answers 1 when there were any.
sweep() {
  local left
  left="$(run_processes | sort -u | alive)"
  [ -n "$left" ] || return 0
  echo "e2e: still running after the suite, ended now:" >&2
  # shellcheck disable=SC2086 # one pid per word
  ps -o pid=,args= -p $left >&2 || true
  # shellcheck disable=SC2086
  kill -TERM $left 2>/dev/null || true
  for _ in $(seq 1 50); do
    # shellcheck disable=SC2086
    kill -0 $left 2>/dev/null || return 1
    sleep 0.1
  done
  # shellcheck disable=SC2086
  kill -KILL $left 2>/dev/null || true
  return 1
}
finish() {
  local status=$?
  trap - EXIT INT TERM
  if ! sweep; then
    [ "$status" -ne 0 ] || status=1
  fi
  rm -rf "$run_root"
  exit "$status"
}
trap finish EXIT
# Ctrl-C reaches the terminal's group only: pass it on to the suite's own group, where the runner
# ends gracefully. A TERM ends the suite at once.
# Before the suite has started there is nothing to pass it on to: the run just ends.
on_signal() {
  [ -n "$suite_pid" ] || exit "$2"
  kill "-$1" -- "-$suite_pid" 2>/dev/null || true
}
trap 'on_signal INT 130' INT
trap 'on_signal KILL 143' TERM

# The program finds its League client by scanning every process, so any other simulator started
# as a client on this machine would stand in for the test's. Where the system allows it, the suite
# runs in a PID namespace of its own: its scans see only its own processes, and when the runner
# (the namespace's first process) ends, the kernel ends everything else in it.
# Without the right to make namespaces, a user namespace may grant it; where neither works the
# suite runs beside everything else and the harness refuses to start next to a foreign client.
isolate=()
for flags in "" "--user --map-root-user"; do
  # shellcheck disable=SC2086 # the flags are words
  if unshare $flags --pid --fork --mount-proc true 2>/dev/null; then
    # shellcheck disable=SC2206
    isolate=(unshare $flags --pid --fork --mount-proc --kill-child)
    break
  fi
done

cd "$e2e_dir"
# A background job of a script is not a group leader, so setsid needs no fork: $! leads a new
# group that the runner, its workers, the program and the simulator join.
setsid "${isolate[@]}" node_modules/.bin/playwright test "$@" &
suite_pid=$!
status=0
while :; do
  wait "$suite_pid" && status=0 || status=$?
  # A trapped signal interrupts wait with a status above 128; the runner may still be going.
  kill -0 "$suite_pid" 2>/dev/null || break
done
exit "$status"
