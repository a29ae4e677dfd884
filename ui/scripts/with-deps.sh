#!/usr/bin/env bash
# Runs a command in ui/ with its packages installed, holding the install lock shared so that no
# other build folder reinstalls node_modules underneath it.
set -euo pipefail
ui_dir="$(cd "$(dirname "$0")/.." && pwd)"
"$ui_dir/scripts/ensure-deps.sh"
exec 9>"$ui_dir/.npm.lock"
flock -s 9
cd "$ui_dir"
"$@"
