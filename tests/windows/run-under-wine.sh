#!/usr/bin/env bash
# The Windows build's tests under Wine, with the League client simulator of the Linux build:
#   tests/windows/run-under-wine.sh WINDOWS_BUILD_DIR LINUX_BUILD_DIR [suite...]
# Suites: "unit" (bin/windows_tests.exe), "serve" (brisvane.exe --serve answers check_lcu through
# the bridge) and "e2e" (brisvane.exe in window mode falls back to the browser; a Playwright run
# plays a champion select through it); all by default. Everything runs
# in a fresh Wine prefix that is removed at the end.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
windows_build="$(cd "$1" && pwd)"
linux_build="$(cd "$2" && pwd)"
shift 2
suites=("$@")
[ ${#suites[@]} -gt 0 ] || suites=(unit serve e2e)

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
if [ ! -x "$wine" ]; then
  echo "windows tests: Wine is not installed (scripts/install-deps installs wine64)" >&2
  exit 1
fi
for f in "$windows_build/bin/windows_tests.exe" "$windows_build/bin/brisvane.exe" \
  "$windows_build/stand-in/powershell.exe" "$linux_build/bin/lcu-sim"; do
  if [ ! -f "$f" ]; then
    echo "windows tests: $f is missing (scripts/dev windows builds the Windows side)" >&2
    exit 1
  fi
done

run_root="$(mktemp -d "${TMPDIR:-/tmp}/brisvane-wine.XXXXXX")"
export WINEPREFIX="$run_root/prefix" WINEDEBUG="${WINEDEBUG:--all}" BRISVANE_WINE="$wine"
export BRISVANE_STAND_IN_DIR="$windows_build/stand-in"
sim_pid=
finish() {
  local status=$?
  [ -z "$sim_pid" ] || kill "$sim_pid" 2>/dev/null || true
  # Simulators the Windows tests started and, crashed, did not stop.
  for pid_file in "$run_root"/sims/*/pid; do
    [ -f "$pid_file" ] && kill "$(cat "$pid_file")" 2>/dev/null || true
  done
  "$wineserver" -k 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$run_root"
  exit "$status"
}
trap finish EXIT

# The prefix is made once for the run (a few seconds).
mkdir -p "$WINEPREFIX"
"$wine" wineboot -i >/dev/null 2>&1 || true
# The prefix's set-up goes on after wineboot returns: wait for all of it to end.
"$wineserver" -w
# Then one server stays up until the end with the prefix's services, so no suite starts them
# (and none finds them still running when it ends).
"$wineserver" -p
"$wine" cmd /c exit >/dev/null 2>&1 || true

windows_path() { printf 'Z:%s' "${1//\//\\}"; }

sim_dir="$run_root/sim"
sim_token=
# The simulator as a League client look-alike, its CA in $sim_dir/ca.pem.
start_sim() {
  mkdir -p "$sim_dir"
  rm -f "$sim_dir/ready"
  sim_token=$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')
  "$linux_build/bin/lcu-sim" --state-dir "$sim_dir" --port 0 --token "$sim_token" --as-client \
    >"$run_root/lcu-sim.log" 2>&1 &
  sim_pid=$!
  for _ in $(seq 1 100); do
    [ -s "$sim_dir/ready" ] && break
    sleep 0.1
  done
  [ -s "$sim_dir/ready" ] || { cat "$run_root/lcu-sim.log" >&2; echo "the simulator did not start" >&2; exit 1; }
}
stop_sim() {
  kill "$sim_pid" 2>/dev/null || true
  wait "$sim_pid" 2>/dev/null || true
  sim_pid=
}

unit() {
  start_sim
  local token=$sim_token
  BRISVANE_TEST_SIM_PORT="$(cat "$sim_dir/ready")" \
    BRISVANE_TEST_SIM_TOKEN="$token" \
    BRISVANE_TEST_SIM_AUTH="$(printf 'riot:%s' "$token" | base64 -w0)" \
    BRISVANE_TEST_SIM_CA="$(windows_path "$sim_dir/ca.pem")" \
    BRISVANE_TEST_OTHER_CA="$(windows_path "$repo/src/shell/riotgames.pem")" \
    BRISVANE_TEST_LCU_SIM="$linux_build/bin/lcu-sim" BRISVANE_TEST_SIM_ROOT="$run_root/sims" \
    "$here/wine-run.sh" "$windows_build/bin/windows_tests.exe" --gtest_filter="${BRISVANE_GTEST_FILTER:-*}"
  stop_sim
}

# brisvane.exe --serve finds the simulator (discovery through the stand-in PowerShell) and answers
# check_lcu through the bridge.
serve() {
  start_sim
  printf '{"lcu_root_certificate_file": "%s", "data_dir": "%s"}' "$(windows_path "$sim_dir/ca.pem")" \
    "$(windows_path "$run_root/data")" | sed 's/\\/\\\\/g' >"$run_root/settings.json"
  local token log="$run_root/serve.log" program_pid url= answer
  token=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
  # Made first: the background job opens the log only once it runs, and the wait below may read
  # it before that.
  : >"$log"
  "$here/wine-run.sh" "$windows_build/bin/brisvane.exe" --serve --port 0 --token "$token" \
    --settings "$run_root/settings.json" >"$log" 2>&1 &
  program_pid=$!
  for _ in $(seq 1 200); do
    url=$(sed -n 's|^Serving on \(http://127\.0\.0\.1:[0-9]*\)/.*|\1|p' "$log")
    [ -n "$url" ] && break
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$url" ]; then
    cat "$log" >&2
    echo "windows serve: brisvane.exe did not start serving" >&2
    return 1
  fi
  answer=$(curl -sS -X POST "$url/bridge" -H "X-Brisvane-Token: $token" \
    -H 'Content-Type: application/json' -d '{"id":7,"kind":"command","name":"check_lcu","args":{}}')
  kill "$program_pid" 2>/dev/null || true
  wait "$program_pid" 2>/dev/null || true
  stop_sim
  if [ "$answer" != '{"id":7,"ok":true,"value":true}' ]; then
    echo "windows serve: check_lcu answered $answer" >&2
    return 1
  fi
  echo "check_lcu through the bridge: $answer"
}

# brisvane.exe in window mode, which falls back to the browser under Wine (no web-view runtime),
# played through by the end-to-end suite's champion-select run.
e2e() {
  local received="$run_root/browser-received.txt"
  : >"$received"
  BRISVANE_PROGRAM="$here/brisvane-window.sh" \
    BRISVANE_WINDOWS_PROGRAM="$windows_build/bin/brisvane.exe" \
    BRISVANE_BROWSER_RECEIVED="$received" \
    BRISVANE_LCU_SIM="$linux_build/bin/lcu-sim" \
    BRISVANE_E2E_ARTIFACTS="$windows_build/artifacts/e2e" \
    "$repo/e2e/run-tests.sh" "$linux_build" specs/automation.spec.ts \
    -g "plays the ranked draft scenario"
  # The program handed its own address, token included, to the desktop's browser.
  if ! grep -Eq '^http://127\.0\.0\.1:[0-9]+/\?token=[0-9a-f]{32,}$' "$received"; then
    echo "windows e2e: the browser was not given the program's address; it received:" >&2
    cat "$received" >&2
    return 1
  fi
}

for suite in "${suites[@]}"; do
  echo "== windows $suite"
  "$suite"
done
