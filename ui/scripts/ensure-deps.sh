#!/usr/bin/env bash
# Installs ui/node_modules with `npm ci` when it is missing or older than package-lock.json.
# Several build folders share ui/, so the check and the install hold an exclusive lock; builds and
# test runs hold the same lock shared (see with-deps.sh) so nothing reads node_modules mid-install.
set -euo pipefail
ui_dir="$(cd "$(dirname "$0")/.." && pwd)"
lock="$ui_dir/.npm.lock"

exec 9>"$lock"
flock -x 9
marker="$ui_dir/node_modules/.package-lock.json"
if [ ! -f "$marker" ] || [ "$ui_dir/package-lock.json" -nt "$marker" ]; then
  echo "ui: installing the page's packages (npm ci)"
  (cd "$ui_dir" && npm ci --no-audit --no-fund --loglevel=error)
  touch "$marker"
fi
