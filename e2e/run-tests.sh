#!/usr/bin/env bash
# Runs the end-to-end suite: Playwright drives Debian's chromium against the program in serve mode,
# the League client simulator and the Data Dragon stand-in.
#   e2e/run-tests.sh [BUILD_DIR] [playwright test arguments...]
# BUILD_DIR (or env BRISVANE_BUILD_DIR, default build/) holds bin/brisvane and bin/lcu-sim;
# traces, failure screenshots and saved screenshots go to BUILD_DIR/artifacts/e2e/.
set -euo pipefail
e2e_dir="$(cd "$(dirname "$0")" && pwd)"
repo_dir="$(cd "$e2e_dir/.." && pwd)"

build_dir="${BRISVANE_BUILD_DIR:-$repo_dir/build}"
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  build_dir="$1"
  shift
fi
build_dir="$(cd "$build_dir" && pwd)"
for program in brisvane lcu-sim; do
  if [ ! -x "$build_dir/bin/$program" ]; then
    echo "e2e: $build_dir/bin/$program is missing; build the targets brisvane and lcu-sim" >&2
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

# Several build folders share e2e/: install under an exclusive lock when node_modules is missing or
# older than the lock file, then hold the lock shared while the suite reads node_modules.
exec 9>"$e2e_dir/.npm.lock"
flock -x 9
marker="$e2e_dir/node_modules/.package-lock.json"
if [ ! -f "$marker" ] || [ "$e2e_dir/package-lock.json" -nt "$marker" ]; then
  echo "e2e: installing the harness's packages (npm ci)"
  (cd "$e2e_dir" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
  touch "$marker"
fi
flock -s 9

cd "$e2e_dir"
exec node_modules/.bin/playwright test "$@"
