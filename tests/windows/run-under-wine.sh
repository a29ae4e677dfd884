#!/usr/bin/env bash
# The Windows build's tests under Wine, with the League client simulator of the Linux build:
#   tests/windows/run-under-wine.sh WINDOWS_BUILD_DIR LINUX_BUILD_DIR [suite...]
# Suites: "unit" (bin/windows_tests.exe), "serve" (brisvane.exe --serve answers check_lcu through
# the bridge), "e2e" (brisvane.exe in window mode falls back to the browser; a Playwright run
# plays a champion select through it) and "installer" (the build's installer installs, upgrades
# through the updater and uninstalls); all by default. Everything runs
# in a fresh Wine prefix that is removed at the end.
set -euo pipefail

# The discovery tests and the serve suite find their League client by scanning every process
# (Wine shows the stand-in PowerShell this system's /proc), so another simulator started as a
# client on this machine would stand in for the run's. Where the system allows it, the run goes on
# in a PID namespace of its own, as the end-to-end suite does: it sees only its own processes, and
# when it ends the kernel ends everything left in it. Elsewhere a foreign client stops the run
# (refuse_foreign_clients).
if [ -z "${BRISVANE_WINE_ISOLATED:-}" ]; then
  for flags in "" "--user --map-root-user"; do
    # shellcheck disable=SC2086 # the flags are words
    if unshare $flags --pid --fork --mount-proc true 2>/dev/null; then
      # shellcheck disable=SC2086
      BRISVANE_WINE_ISOLATED=1 exec unshare $flags --pid --fork --mount-proc --kill-child "$0" "$@"
    fi
  done
fi

here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
windows_build="$(cd "$1" && pwd)"
linux_build="$(cd "$2" && pwd)"
shift 2
suites=("$@")
[ ${#suites[@]} -gt 0 ] || suites=(unit serve e2e installer)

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
xvfb_pid=
finish() {
  local status=$?
  [ -z "$sim_pid" ] || kill "$sim_pid" 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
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
# Stops the run, naming them, when League client look-alikes other than the run's own are
# visible: a test would find one of them in place of its simulator.
refuse_foreign_clients() {
  local own_port=${1:-} found= entry argv0 cmdline
  for entry in /proc/[0-9]*; do
    argv0=$(tr '\0' '\n' <"$entry/cmdline" 2>/dev/null | sed -n 1p) || continue
    case "${argv0##*/}" in LeagueClientUx | LeagueClientUx.exe) ;; *) continue ;; esac
    cmdline=$(tr '\0' ' ' <"$entry/cmdline" 2>/dev/null) || continue
    if [ -n "$own_port" ] && [[ " $cmdline " == *" --app-port=$own_port "* ]]; then continue; fi
    found+="  pid ${entry#/proc/}: ${cmdline:0:160}"$'\n'
  done
  if [ -n "$found" ]; then
    printf 'windows tests: another League client look-alike runs on this machine and this system\n' >&2
    printf 'gives the run no PID namespace of its own; stop it and run again:\n%s' "$found" >&2
    exit 1
  fi
}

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
  refuse_foreign_clients "$(cat "$sim_dir/ready")"
}
stop_sim() {
  kill "$sim_pid" 2>/dev/null || true
  wait "$sim_pid" 2>/dev/null || true
  sim_pid=
}

# Keys and signatures by Debian's minisign for the signature check's tests: both kinds over one
# package, and one by another key.
make_signatures() {
  local dir=$1
  mkdir -p "$dir"
  minisign -G -W -f -p "$dir/release.pub" -s "$dir/release.key" >/dev/null
  minisign -G -W -f -p "$dir/stranger.pub" -s "$dir/stranger.key" >/dev/null
  head -c 300000 /dev/urandom >"$dir/package"
  minisign -S -s "$dir/release.key" -m "$dir/package" -t "brisvane test" >/dev/null
  minisign -S -l -s "$dir/release.key" -m "$dir/package" -x "$dir/package.legacy.minisig" \
    -t "brisvane test" >/dev/null
  minisign -S -s "$dir/stranger.key" -m "$dir/package" -x "$dir/stranger.minisig" \
    -t "brisvane test" >/dev/null
}

unit() {
  start_sim
  local token=$sim_token
  make_signatures "$run_root/minisign"
  BRISVANE_TEST_SIM_PORT="$(cat "$sim_dir/ready")" \
    BRISVANE_TEST_SIM_TOKEN="$token" \
    BRISVANE_TEST_SIM_AUTH="$(printf 'riot:%s' "$token" | base64 -w0)" \
    BRISVANE_TEST_SIM_CA="$(windows_path "$sim_dir/ca.pem")" \
    BRISVANE_TEST_OTHER_CA="$(windows_path "$repo/src/shell/program/riotgames.pem")" \
    BRISVANE_TEST_MINISIGN_DIR="$(windows_path "$run_root/minisign")" \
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

# The value of one entry of the installer's uninstall key, or nothing.
installed_value() {
  "$wine" reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\BrisvanePerUser' \
    /v "$1" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$1 *REG_[A-Z]* *//p"
}

# The build's installer: a silent install, the shortcut and the uninstall entry; the program's
# clean-up keeps that entry; the updater refuses a tampered installer and hands a signed newer one
# over, which installs in passive mode once the program has ended and starts the new version; a
# silent uninstall removes what was installed and keeps the data folder.
installer() {
  local setup version newer dir="$run_root/installer" local_dir programs
  setup=$(ls -t "$windows_build"/packages/Brisvane_*_x64-setup.exe | head -n 1)
  version=$(basename "$setup" | sed 's/^Brisvane_\(.*\)_x64-setup\.exe$/\1/')
  newer="${version%.*}.$((${version##*.} + 1))"
  mkdir -p "$dir/server" "$dir/xdg-data" "$dir/xdg-config"
  makensis -V1 -DVERSION="$newer" -DPROGRAM_DIR="$windows_build/bin" \
    -DICON="$windows_build/brisvane.ico" -DOUTFILE="$dir/newer.exe" \
    "$repo/packaging/windows/brisvane.nsi" >/dev/null
  local_dir="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local"
  programs="$local_dir/Programs/Brisvane"

  # Switches stay as they are: wine-run.sh would take "/S" for a path.
  # The passive installer shows its progress page: a display of the suite's own. Wine's desktop
  # process takes the display it is started with, so the prefix's processes start again with it.
  Xvfb -displayfd 3 -nolisten tcp 3>"$dir/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 100); do [ -s "$dir/display" ] && break; sleep 0.1; done
  [ -s "$dir/display" ] || { echo "installer: Xvfb did not start" >&2; return 1; }
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
  local -x DISPLAY=":$(cat "$dir/display")"

  "$wine" "$(windows_path "$setup")" /S
  local f
  for f in brisvane.exe libwebview.dll libwebview-LICENSE.txt uninstall.exe; do
    [ -f "$programs/$f" ] || { echo "installer: $programs/$f was not installed" >&2; return 1; }
  done
  local shortcut="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Brisvane.lnk"
  [ -f "$shortcut" ] || { echo "installer: no Start-menu shortcut" >&2; return 1; }
  local program_dir='C:\users\'"$(id -un)"'\AppData\Local\Programs\Brisvane'
  local name expected
  while IFS='=' read -r name expected; do
    if [ "$(installed_value "$name")" != "$expected" ]; then
      echo "installer: $name is '$(installed_value "$name")', not '$expected'" >&2
      return 1
    fi
  done <<ENTRY
DisplayName=Brisvane
DisplayVersion=$version
Publisher=Brisvane Team
DisplayIcon=$program_dir\\brisvane.exe,0
UninstallString="$program_dir\\uninstall.exe"
QuietUninstallString="$program_dir\\uninstall.exe" /S
ENTRY
  echo "installed $version: files, shortcut and uninstall entry"
  mkdir -p "$local_dir/com.brisvane.app"
  echo kept >"$local_dir/com.brisvane.app/marker"

  # The update host offers the newer installer, first tampered.
  node "$repo/tools/update-server/update-server.mjs" --dir "$dir/server" --version "$newer" \
    --port 0 --port-file "$dir/port" --windows-installer "$dir/newer.exe" >"$dir/server.log" 2>&1 &
  local server_pid=$!
  for _ in $(seq 1 100); do [ -s "$dir/port" ] && break; sleep 0.1; done
  [ -s "$dir/port" ] || { cat "$dir/server.log" >&2; return 1; }
  local base="http://127.0.0.1:$(cat "$dir/port")"
  offer() {
    curl -sS -X POST "$base/test/offer" -H 'Content-Type: application/json' \
      -d "{\"version\": \"$newer\", \"package\": \"$1\"}" >/dev/null
  }
  # The recorder stands in for the browser the restarted program opens (no web-view runtime).
  local received="$dir/browser-received.txt" recorder="$dir/xdg-data/applications/recorder.sh"
  mkdir -p "$dir/xdg-data/applications"
  : >"$received"
  printf '#!/bin/sh\nprintf "%%s\\n" "$1" >>%q\n' "$received" >"$recorder"
  chmod +x "$recorder"
  printf '[Desktop Entry]\nType=Application\nName=Recorder\nExec=%s %%u\nMimeType=x-scheme-handler/http;\nNoDisplay=true\n' \
    "$recorder" >"$dir/xdg-data/applications/recorder.desktop"
  printf '[Default Applications]\nx-scheme-handler/http=recorder.desktop\n' >"$dir/xdg-config/mimeapps.list"
  run_installed() {
    XDG_DATA_HOME="$dir/xdg-data" XDG_CONFIG_HOME="$dir/xdg-config" \
      BROWSER="$recorder" BRISVANE_TEST_UPDATE_MANIFEST="$base/latest.json" \
      BRISVANE_TEST_UPDATE_KEY="$(base64 -w0 <"$dir/server/release.pub")" \
      BRISVANE_TEST_INSTALLED_VERSION="$version" BRISVANE_TEST_UPDATE_OFFER="$1" \
      "$here/wine-run.sh" "$windows_build/bin/windows_tests.exe" --gtest_filter='InstalledProgram.*'
  }
  offer tampered
  run_installed tampered
  offer signed
  run_installed signed
  local upgraded=
  for _ in $(seq 1 600); do
    [ "$(installed_value DisplayVersion)" = "$newer" ] && [ -s "$received" ] && { upgraded=1; break; }
    sleep 0.1
  done
  kill "$server_pid" 2>/dev/null || true
  if [ -z "$upgraded" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    echo "installer: the update to $newer did not install and start (version '$(installed_value DisplayVersion)', browser given '$(cat "$received")')" >&2
    return 1
  fi
  echo "upgraded to $newer through the updater; the new version started"
  # The new version runs: it ends with the prefix's processes, as its replacement would block.
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true

  "$wine" "$(windows_path "$programs/uninstall.exe")" /S
  # The uninstaller finishes from a copy of itself: wait until the files are gone.
  for _ in $(seq 1 200); do [ ! -e "$programs" ] && break; sleep 0.1; done
  [ ! -e "$programs" ] || { echo "installer: $programs is still there after the uninstall" >&2; ls "$programs" >&2; return 1; }
  [ ! -e "$shortcut" ] || { echo "installer: the shortcut is still there" >&2; return 1; }
  [ -z "$(installed_value DisplayName)" ] || { echo "installer: the uninstall entry is still there" >&2; return 1; }
  [ -f "$local_dir/com.brisvane.app/marker" ] || { echo "installer: the data folder was removed" >&2; return 1; }
  echo "uninstalled: files, shortcut and entry gone, the data folder kept"
}

for suite in "${suites[@]}"; do
  echo "== windows $suite"
  "$suite"
done
