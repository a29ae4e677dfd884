#!/usr/bin/env bash
# Runs a command with a Secret Service of its own: a private session bus and an unlocked
# gnome-keyring in a throwaway HOME. The keyring daemon ends with the bus when the command ends.
set -euo pipefail
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR
unset DISPLAY WAYLAND_DISPLAY
# The daemon registers on the bus and makes the login collection a moment after it returns; a
# call before that would have the bus start a second daemon, with no password, that asks for
# one on a prompt nobody can answer. So the command waits (10 s at most) until the unlocked
# collection is there.
dbus-run-session -- sh -c '
  printf %s test-keyring-password | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  i=0
  until gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
      --method org.freedesktop.DBus.NameHasOwner org.freedesktop.secrets 2>/dev/null | grep -q true &&
    gdbus call --session --dest org.freedesktop.secrets --object-path /org/freedesktop/secrets \
      --method org.freedesktop.DBus.Properties.Get org.freedesktop.Secret.Service Collections \
      2>/dev/null | grep -q /collection/login; do
    i=$((i + 1))
    if [ "$i" -ge 100 ]; then echo "with-keyring: the keyring did not start" >&2; exit 1; fi
    sleep 0.1
  done
  exec "$@"' sh "$@"
