#!/usr/bin/env bash
# update_server_test.sh PROGRAM: the program in serve mode against tools/update-server, through
# the bridge: a newer signed package is offered and installed (serve mode checks it and leaves it
# uninstalled), an equal version is up to date, and tampered, foreign-key and truncated packages
# are refused.
set -euo pipefail
program=$1
here="$(cd "$(dirname "$0")" && pwd)"
tool="$here/../../tools/update-server/update-server.mjs"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/brisvane-update-XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "update_server_test: $*" >&2; exit 1; }

# wait_for FILE PID LOG: until the process PID has written FILE (10 s at most).
wait_for() {
  for _ in $(seq 1 100); do
    [ -s "$1" ] && return 0
    kill -0 "$2" 2>/dev/null || { cat "$3" >&2; fail "a helper ended before it was ready"; }
    sleep 0.1
  done
  cat "$3" >&2
  fail "a helper was not ready in time"
}

node "$tool" --dir "$scratch" --version 1.0.69 --port-file "$scratch/port" >"$scratch/host.log" 2>&1 &
pids+=($!)
wait_for "$scratch/port" "${pids[-1]}" "$scratch/host.log"
host="http://127.0.0.1:$(cat "$scratch/port")"
node -e '
  const fs = require("fs");
  const s = JSON.parse(fs.readFileSync(process.argv[1], "utf8"));
  s.data_dir = process.argv[2];
  fs.writeFileSync(process.argv[3], JSON.stringify(s));
' "$scratch/settings.json" "$scratch/data" "$scratch/program.json"

token=$(od -An -tx1 -N16 /dev/urandom | tr -d ' \n')
# Made first: the background job opens the log only once it runs, and the wait below may read it
# before that.
: >"$scratch/serve.log"
"$program" --serve --port 0 --token "$token" --settings "$scratch/program.json" >"$scratch/serve.log" 2>&1 &
pids+=($!)
url=
# 30 s: the sanitizer build starts slowly on a loaded two-core machine.
for _ in $(seq 1 300); do
  url=$(sed -n 's|^Serving on \(http://127\.0\.0\.1:[0-9]*\)/.*|\1|p' "$scratch/serve.log")
  [ -n "$url" ] && break
  kill -0 "${pids[-1]}" 2>/dev/null || { cat "$scratch/serve.log" >&2; fail "the program ended"; }
  sleep 0.1
done
[ -n "$url" ] || fail "the program did not start serving"

call() {
  curl -sf -X POST "$url/bridge" -H "X-Brisvane-Token: $token" -H 'Content-Type: application/json' \
    -d "{\"id\":1,\"kind\":\"shell\",\"name\":\"$1\",\"args\":{}}"
}
offer() {
  curl -sf -X POST "$host/test/offer" -H 'Content-Type: application/json' \
    -d "{\"version\":\"$1\",\"package\":\"$2\"}" >/dev/null
}
expect() {
  [ "$2" = "$3" ] || fail "$1: expected $3, got $2"
}
expect_prefix() {
  case "$2" in "$3"*) ;; *) fail "$1: expected $3..., got $2" ;; esac
}

expect "newer version offered" "$(call updater.check)" \
  '{"id":1,"ok":true,"value":{"version":"1.0.69","body":"Brisvane 1.0.69 brings faster champion icons.","date":"2026-12-18T12:00:00Z"}}'
expect "newer version installed" "$(call updater.download_and_install)" '{"id":1,"ok":true,"value":null}'
grep -q 'the verified update brisvane_1.0.69.deb was not installed' "$scratch/serve.log" \
  || fail "serve mode did not report the verified package"

offer 1.0.68 signed
expect "equal version" "$(call updater.check)" '{"id":1,"ok":true,"value":null}'
expect "equal version install" "$(call updater.download_and_install)" \
  '{"id":1,"ok":false,"error":"Brisvane is already up to date."}'

for kind in tampered stranger truncated; do
  offer 1.0.70 "$kind"
  answer=$(call updater.download_and_install)
  case "$kind" in
    truncated) expect_prefix "$kind package" "$answer" '{"id":1,"ok":false,"error":"Update download failed: ' ;;
    *) expect_prefix "$kind package" "$answer" '{"id":1,"ok":false,"error":"The update was refused: ' ;;
  esac
done
if grep -q 'brisvane_1.0.70.deb was not installed' "$scratch/serve.log"; then
  fail "a package that failed its check reached the install step"
fi
expect "downloads served" "$(curl -sf "$host/test/downloads")" '{"downloads":4}'
echo "update_server_test: passed"
