#!/usr/bin/env bash
# The page's unit tests (Vitest), with packages installed first when needed.
set -euo pipefail
ui_dir="$(cd "$(dirname "$0")" && pwd)"
exec "$ui_dir/scripts/with-deps.sh" node_modules/.bin/vitest run "$@"
