#!/usr/bin/env bash
# Runs a program of the Windows build under Wine, as the Windows tests and the end-to-end run do:
#   tests/windows/wine-run.sh PROGRAM.exe [args...]
# WINEPREFIX must name the prefix (run-under-wine.sh makes one per run). Arguments that are
# absolute Linux paths are handed over in their Z: drive form; the stand-in PowerShell
# (BRISVANE_STAND_IN_DIR) comes first on the program's PATH. Wine's own chatter is silenced.
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX must name the Wine prefix}"
wine=${BRISVANE_WINE:-/usr/lib/wine/wine64}
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
program=$1
shift
to_windows() {
  local p=$1
  if [[ "$p" == /* ]]; then
    p="Z:${p//\//\\}"
  fi
  printf '%s' "$p"
}
args=()
for a in "$@"; do args+=("$(to_windows "$a")"); done
export WINEDEBUG=${WINEDEBUG:--all}
if [ -n "${BRISVANE_STAND_IN_DIR:-}" ]; then
  export WINEPATH="$(to_windows "$BRISVANE_STAND_IN_DIR")"
fi
exec "$wine" "$(to_windows "$(realpath "$program")")" "${args[@]}"
