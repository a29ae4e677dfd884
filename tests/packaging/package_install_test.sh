#!/usr/bin/env bash
# package_install_test.sh BUILD_DIR CPACK: packs BUILD_DIR as a Debian package, unpacks it with
# dpkg -x into a scratch root, checks what it holds, and runs the unpacked program in serve mode:
# the page is served and the bridge answers from the packaged binary.
set -euo pipefail
build=$1
cpack=$2

scratch=$(mktemp -d "${TMPDIR:-/tmp}/brisvane-package-XXXXXX")
server_pid=
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "package_install_test: $*" >&2; exit 1; }

# Stripping and gzip keep the pack of this (sanitised, debug) build short.
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" \
  -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip >"$scratch/cpack.log" 2>&1 \
  || { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
deb=$(find "$scratch/out" -maxdepth 1 -name 'brisvane_*.deb' | head -n 1)
[ -n "$deb" ] || fail "no package was made"

fields=$(dpkg-deb --show --showformat='${Package} ${Version} ${Depends}' "$deb")
case "$fields" in
  "brisvane 1.0.68 "*libc6*) ;;
  *) fail "unexpected package fields: $fields" ;;
esac

root="$scratch/root"
dpkg -x "$deb" "$root"
program="$root/usr/bin/brisvane"
[ -x "$program" ] || fail "the package has no usr/bin/brisvane"
entry="$root/usr/share/applications/com.brisvane.app.desktop"
[ -f "$entry" ] || fail "the package has no application-menu entry"
grep -qx 'Exec=brisvane' "$entry" || fail "the menu entry does not start brisvane"
grep -qx 'Icon=com.brisvane.app' "$entry" || fail "the menu entry names another icon"
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$entry"; fi
for size in 16 24 32 48 64 128 256 512; do
  icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/com.brisvane.app.png"
  [ -f "$icon" ] || fail "no ${size}x${size} icon"
  # The PNG header holds the width and height as big-endian words at bytes 16 and 20.
  dims=$(od -An -tu1 -j16 -N8 "$icon" | awk '{print $3*256+$4 "x" $7*256+$8}')
  [ "$dims" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $dims"
done
[ -f "$root/usr/share/icons/hicolor/scalable/apps/com.brisvane.app.svg" ] || fail "no scalable icon"
# Where the program looks for its web process's module: ../lib/brisvane/web-extensions from bin/.
[ -f "$root/usr/lib/brisvane/web-extensions/libbrisvane_web_memory.so" ] \
  || fail "the package has no module for the web process"

# The unpacked program in serve mode, with its data kept inside the scratch root.
token=$(od -An -tx1 -N16 /dev/urandom | tr -d ' \n')
printf '{"data_dir": "%s"}\n' "$scratch/data" >"$scratch/settings.json"
# Made first: the background job opens the log only once it runs, and the wait below may read it
# before that.
: >"$scratch/serve.log"
"$program" --serve --port 0 --token "$token" --settings "$scratch/settings.json" \
  >"$scratch/serve.log" 2>&1 &
server_pid=$!
url=
for _ in $(seq 1 100); do
  url=$(sed -n 's|^Serving on \(http://127\.0\.0\.1:[0-9]*\)/.*|\1|p' "$scratch/serve.log")
  [ -n "$url" ] && break
  kill -0 "$server_pid" 2>/dev/null || { cat "$scratch/serve.log" >&2; fail "the program ended"; }
  sleep 0.1
done
[ -n "$url" ] || { cat "$scratch/serve.log" >&2; fail "the program did not start serving"; }

page=$(curl -sf "$url/?token=$token") || fail "the page was not served"
grep -q '<title>Brisvane</title>' <<<"$page" || fail "the served page is not Brisvane's"
answer=$(curl -sf -X POST "$url/bridge" -H "X-Brisvane-Token: $token" \
  -H 'Content-Type: application/json' \
  -d '{"id":1,"kind":"shell","name":"app.version","args":{}}') || fail "the bridge did not answer"
[ "$answer" = '{"id":1,"ok":true,"value":"1.0.68"}' ] || fail "unexpected bridge answer: $answer"
echo "package_install_test: $(basename "$deb") unpacked and served"
