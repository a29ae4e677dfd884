#!/usr/bin/env bash
# Starts and stops the two cloud services' own local emulators, the test peers of the account
# commands: the identity service's (firebase-tools, Node) and the document store's (a jar run
# with the machine's Java, enforcing the access rules in cloud/docstore.rules).
#   emulators.sh start STATE_DIR [DATA_DIR]   start both on free loopback ports, wait until both
#                                             answer; writes STATE_DIR/{auth-port,docstore-port,
#                                             project-id,settings.json} and the two process ids.
#                                             With DATA_DIR, accounts and documents are loaded
#                                             from DATA_DIR on start and saved there on stop.
#   emulators.sh stop STATE_DIR               stop both by their process ids
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
project_id="${BRISVANE_EMULATOR_PROJECT:-demo-brisvane}"
docstore_jar="${BRISVANE_DOCSTORE_EMULATOR_JAR:-/usr/lib/google-cloud-sdk/platform/cloud-firestore-emulator/cloud-firestore-emulator.jar}"
# Any key is accepted by the identity emulator; a real project's key is 39 characters.
rules_file="$here/../../cloud/docstore.rules"
web_api_key="demo-key-for-the-local-emulators-000000"

die() { echo "cloud-emulators: $*" >&2; exit 1; }

# Several build folders share node_modules: an install holds the lock exclusively, a start holds
# it shared (the emulators themselves do not keep it).
ensure_packages() {
  exec 8>"$here/.npm.lock"
  local marker="$here/node_modules/.package-lock.json"
  flock -x 8
  if [ ! -f "$marker" ] || [ "$here/package-lock.json" -nt "$marker" ]; then
    echo "cloud-emulators: installing the identity emulator (npm ci)" >&2
    (cd "$here" && npm ci --no-audit --no-fund --loglevel=error) >&2
    touch "$marker"
  fi
  flock -s 8
}

# The port is written as plain text: console.log colours numbers when FORCE_COLOR is set, and the
# coloured digits would end up in the emulators' configuration.
free_port() {
  node -e 'const s=require("net").createServer();s.listen(0,"127.0.0.1",()=>{process.stdout.write(String(s.address().port));s.close();});'
}

# wait_until_answers URL PID LOG WHAT: polls URL until it answers, the process ends, or 60 s pass.
wait_until_answers() {
  local deadline=$((SECONDS + 60))
  while ! curl -s -o /dev/null --max-time 1 "$1"; do
    if ! alive "$2"; then
      tail -n 30 "$3" >&2
      die "$4 ended before it was ready (log: $3)"
    fi
    [ "$SECONDS" -lt "$deadline" ] || die "$4 was not ready within 60 s (log: $3)"
    sleep 0.1
  done
}

start() {
  local state_dir="$1" data_dir="${2:-}"
  command -v java >/dev/null || die "java is missing (scripts/install-deps installs it)"
  [ -f "$docstore_jar" ] ||
    die "the document store emulator is missing: $docstore_jar (scripts/install-deps installs google-cloud-cli-firestore-emulator)"
  command -v node >/dev/null || die "node is missing"
  ensure_packages
  mkdir -p "$state_dir"
  state_dir="$(cd "$state_dir" && pwd)"
  [ ! -f "$state_dir/auth.pid" ] || stop "$state_dir"

  local auth_port hub_port logging_port docstore_port
  auth_port=$(free_port)
  hub_port=$(free_port)
  logging_port=$(free_port)
  docstore_port=$(free_port)
  # Every port is named, so runs beside each other never meet on a default port.
  cat >"$state_dir/firebase.json" <<JSON
{
  "emulators": {
    "auth": {"host": "127.0.0.1", "port": $auth_port},
    "hub": {"host": "127.0.0.1", "port": $hub_port},
    "logging": {"host": "127.0.0.1", "port": $logging_port},
    "ui": {"enabled": false},
    "singleProjectMode": true
  }
}
JSON
  local data_args=() docstore_args=()
  rm -f "$state_dir/data-dir"
  if [ -n "$data_dir" ]; then
    mkdir -p "$data_dir/auth"
    data_dir="$(cd "$data_dir" && pwd)"
    echo "$data_dir" >"$state_dir/data-dir"
    data_args=(--export-on-exit="$data_dir/auth")
    if [ -f "$data_dir/auth/firebase-export-metadata.json" ]; then
      data_args+=(--import="$data_dir/auth")
    fi
    local seed
    seed=$(find "$data_dir/docstore" -name '*.overall_export_metadata' 2>/dev/null | head -n 1 || true)
    [ -z "$seed" ] || docstore_args=(--seed_from_export="$seed")
  fi
  # Each in a session of its own: a Ctrl-C meant for the caller must not cut their saving short;
  # `stop` ends them in order.
  (cd "$state_dir" && HOME="$state_dir/home" CI=true NO_UPDATE_NOTIFIER=1 \
    exec setsid "$here/node_modules/.bin/firebase" emulators:start --only auth --project "$project_id" \
    --config "$state_dir/firebase.json" "${data_args[@]}") >"$state_dir/auth.log" 2>&1 8>&- &
  echo $! >"$state_dir/auth.pid"
  setsid java -cp "$docstore_jar" com.google.cloud.datastore.emulator.firestore.CloudFirestore --host=127.0.0.1 --port="$docstore_port" \
    --project_id="$project_id" --rules="$rules_file" "${docstore_args[@]}" >"$state_dir/docstore.log" 2>&1 8>&- &
  echo $! >"$state_dir/docstore.pid"

  wait_until_answers "http://127.0.0.1:$auth_port/" "$(cat "$state_dir/auth.pid")" \
    "$state_dir/auth.log" "the identity emulator"
  wait_until_answers "http://127.0.0.1:$docstore_port/" "$(cat "$state_dir/docstore.pid")" \
    "$state_dir/docstore.log" "the document store emulator"

  echo "$auth_port" >"$state_dir/auth-port"
  echo "$docstore_port" >"$state_dir/docstore-port"
  echo "$project_id" >"$state_dir/project-id"
  cat >"$state_dir/settings.json" <<JSON
{
  "identity_base_url": "http://127.0.0.1:$auth_port/identitytoolkit.googleapis.com",
  "token_base_url": "http://127.0.0.1:$auth_port/securetoken.googleapis.com",
  "web_api_key": "$web_api_key",
  "docstore_base_url": "http://127.0.0.1:$docstore_port",
  "project_id": "$project_id"
}
JSON
  echo "cloud-emulators: identity on 127.0.0.1:$auth_port, document store on 127.0.0.1:$docstore_port" >&2
}

# alive PID: the process runs. A zombie counts as gone: when the starting shell has ended, the
# emulators belong to whatever reaps orphans, which inside a PID namespace may never do so.
alive() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  [ "${stat%% *}" != Z ]
}

# stop_pid FILE WHAT: ends the process named in FILE and waits (10 s) until it is gone.
stop_pid() {
  [ -f "$1" ] || return 0
  local pid
  pid=$(cat "$1")
  rm -f "$1"
  kill -TERM "$pid" 2>/dev/null || return 0
  for _ in $(seq 1 100); do
    alive "$pid" || return 0
    sleep 0.1
  done
  echo "cloud-emulators: $2 (pid $pid) did not stop; killing it" >&2
  kill -KILL "$pid" 2>/dev/null || true
}

# save_documents STATE_DIR: exports the document store into DATA_DIR/docstore, replacing the last
# export only once the new one is complete.
save_documents() {
  local state_dir="$1" data_dir port
  [ -f "$state_dir/data-dir" ] && [ -f "$state_dir/docstore-port" ] || return 0
  data_dir=$(cat "$state_dir/data-dir")
  port=$(cat "$state_dir/docstore-port")
  rm -rf "$data_dir/docstore.next"
  mkdir -p "$data_dir/docstore.next"
  if curl -sf -o /dev/null -X POST -H 'Content-Type: application/json' \
    "http://127.0.0.1:$port/emulator/v1/projects/$(cat "$state_dir/project-id"):export" \
    -d "{\"database\": \"projects/$(cat "$state_dir/project-id")/databases/(default)\",
         \"export_directory\": \"$data_dir/docstore.next\"}"; then
    rm -rf "$data_dir/docstore"
    mv "$data_dir/docstore.next" "$data_dir/docstore"
  else
    echo "cloud-emulators: could not save the documents; the last saved ones stay" >&2
    rm -rf "$data_dir/docstore.next"
  fi
}

stop() {
  local state_dir="$1"
  save_documents "$state_dir"
  stop_pid "$state_dir/auth.pid" "the identity emulator"
  stop_pid "$state_dir/docstore.pid" "the document store emulator"
  rm -f "$state_dir/auth-port" "$state_dir/docstore-port"
}

case "${1:-}" in
  start) [ $# -ge 2 ] || die "usage: emulators.sh start STATE_DIR [DATA_DIR]"; start "$2" "${3:-}" ;;
  stop) [ $# -eq 2 ] || die "usage: emulators.sh stop STATE_DIR"; stop "$2" ;;
  *) die "usage: emulators.sh start STATE_DIR [DATA_DIR] | stop STATE_DIR" ;;
esac
