#!/usr/bin/env bash
# The page's linter (ESLint with the TypeScript and React hooks rules), with packages installed
# first when needed. Any finding fails.
set -euo pipefail
ui_dir="$(cd "$(dirname "$0")" && pwd)"
exec "$ui_dir/scripts/with-deps.sh" node_modules/.bin/eslint --max-warnings 0 . "$@"
