#!/usr/bin/env bash
# Runs a command with a Secret Service of its own: a private session bus and an unlocked
# gnome-keyring in a throwaway HOME. The keyring daemon ends with the bus when the command ends.
set -euo pipefail
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR
unset DISPLAY WAYLAND_DISPLAY
dbus-run-session -- sh -c '
  printf %s test-keyring-password | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  exec "$@"' sh "$@"
