#!/usr/bin/env bash
# Stands in for the program in the end-to-end suite (BRISVANE_PROGRAM): the harness starts it as
# it starts serve mode (--serve --port 0 --token T --settings F), and this starts the Windows
# build's brisvane.exe under Wine in window mode instead, with the token in BRISVANE_SERVE_TOKEN.
# Wine has no web-view runtime, so the program falls back to serving the page and opening it in
# the default browser; the desktop's handler for web addresses (and $BROWSER) is a recorder of
# our own, which appends each address it is given to BRISVANE_BROWSER_RECEIVED.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
: "${BRISVANE_WINDOWS_PROGRAM:?names brisvane.exe of the Windows build}"
: "${BRISVANE_BROWSER_RECEIVED:?names the file the recorder appends addresses to}"
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --serve) ;;
    --port) shift ;;
    --token)
      export BRISVANE_SERVE_TOKEN="$2"
      shift
      ;;
    *) args+=("$1") ;;
  esac
  shift
done

# The recorder, registered as the handler of http and https addresses for xdg-open, which Wine's
# own browser launcher calls.
data_home="${XDG_DATA_HOME:-$HOME/.local/share}"
config_home="${XDG_CONFIG_HOME:-$HOME/.config}"
mkdir -p "$data_home/applications" "$config_home"
recorder="$data_home/applications/brisvane-test-browser.sh"
cat >"$recorder" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$1" >>'$BRISVANE_BROWSER_RECEIVED'
SCRIPT
chmod +x "$recorder"
cat >"$data_home/applications/brisvane-test-browser.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Test browser
Exec=$recorder %u
MimeType=x-scheme-handler/http;x-scheme-handler/https;
NoDisplay=true
DESKTOP
cat >"$config_home/mimeapps.list" <<LIST
[Default Applications]
x-scheme-handler/http=brisvane-test-browser.desktop
x-scheme-handler/https=brisvane-test-browser.desktop
LIST
# No display: Wine's windows cannot open. Without one xdg-open skips the desktop's handlers and
# starts $BROWSER: the recorder again.
unset DISPLAY WAYLAND_DISPLAY
export BROWSER="$recorder"
exec "$here/wine-run.sh" "$BRISVANE_WINDOWS_PROGRAM" "${args[@]}"
