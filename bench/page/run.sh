#!/usr/bin/env bash
# The page benchmark: Chromium against the program in serve mode, the League client simulator and
# the Data Dragon stand-in, through the end-to-end harness.
#   bench/page/run.sh [BUILD_DIR]    (default build/release; it needs bin/brisvane and bin/lcu-sim)
set -euo pipefail
repo_dir="$(cd "$(dirname "$0")/../.." && pwd)"
build_dir="${1:-$repo_dir/build/release}"
exec "$repo_dir/e2e/run-tests.sh" "$build_dir" --config "$repo_dir/bench/page/playwright.config.ts"
