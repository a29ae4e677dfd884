#!/usr/bin/env bash
# Type-checks the page and builds it into the folder given as the only argument.
set -euo pipefail
out_dir="$1"
ui_dir="$(cd "$(dirname "$0")/.." && pwd)"
"$ui_dir/scripts/with-deps.sh" sh -c \
  'node_modules/.bin/tsc --noEmit && node_modules/.bin/vite build --logLevel warn --outDir "$1"' \
  build "$out_dir"
