#!/usr/bin/env bash
# The installation: `cmake --install` into a fresh prefix lays the program with
# its libraries, checker and data in lib/orvanehtml/, a link in bin/, a desktop
# entry that passes desktop-file-validate and the icon. The installed program,
# started by a user who cannot write the prefix, opens a page and keeps its
# settings under that user's ~/.config/orvanehtml/.
#   install_test.sh BUILD_DIR
set -uo pipefail
build=$1
work=$(mktemp -d)
pid=
cleanup() {
  # The whole group: strace killed alone would leave the program running.
  if [ -n "$pid" ]; then kill -9 -- "-$pid" 2>/dev/null; wait "$pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "cmake --install"; }
for f in lib/orvanehtml/orvanehtml lib/orvanehtml/zlv-wl lib/orvanehtml/libPelkor.so lib/orvanehtml/libSETTINGS.so \
         lib/orvanehtml/data/function.dat lib/orvanehtml/data/tags/tag.dat lib/orvanehtml/data/template/Default.htm \
         share/icons/hicolor/64x64/apps/orvanehtml.png share/icons/hicolor/scalable/apps/orvanehtml.svg; do
  [ -f "$prefix/$f" ] || fail "$f was not installed"
done
[ "$(readlink "$prefix/bin/orvanehtml")" = "../lib/orvanehtml/orvanehtml" ] || fail "bin/orvanehtml is no link to the program"
entry=$prefix/share/applications/orvanehtml.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate refused the entry"
grep -qx "Exec=$prefix/bin/orvanehtml %F" "$entry" || fail "the entry's Exec line: $(grep ^Exec "$entry")"
grep -q '^MimeType=.*text/html;.*application/xhtml+xml;.*text/css;.*javascript;.*perl;' "$entry" || fail "MimeType"

if [ "$(id -u)" -ne 0 ]; then
  echo "the installed program is started as another user: run as root"
  exit 1
fi
user=nobody
chmod 755 "$work"
chmod -R a+rX,go-w "$prefix"
home=$work/home
runtime=$work/runtime
mkdir -p "$home" "$runtime"
printf '<p>installed</p>\n' >"$home/page.htm"
chown -R "$user" "$home" "$runtime"
chmod 700 "$runtime"
touch "$work/stamp"
log=$home/trace
# strace tells whether the program read the page: nothing else shows it offscreen.
setsid setpriv --reuid="$user" --regid=nogroup --clear-groups \
  env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=offscreen \
  ASAN_OPTIONS=detect_leaks=0 \
  strace -f -qq -e trace=openat -o "$log" "$prefix/bin/orvanehtml" "$home/page.htm" \
  >"$work/out" 2>&1 &
pid=$!
settings=$home/.config/orvanehtml/configs/config1/settings/ORVHTML.ini
for _ in $(seq 600); do
  [ -s "$settings" ] && grep -q "page.htm\", O_RDONLY" "$log" 2>/dev/null && break
  kill -0 "$pid" 2>/dev/null || { cat "$work/out"; fail "the installed program ended"; }
  sleep 0.1
done
[ -s "$settings" ] || { cat "$work/out"; fail "no settings under ~/.config/orvanehtml/"; }
grep -q "page.htm\", O_RDONLY" "$log" || { cat "$work/out"; fail "the page was not opened"; }
grep -q "firstversion" "$settings" || fail "the settings hold no first run"
new=$(find "$prefix" -newer "$work/stamp" | head -5)
[ -z "$new" ] || fail "the program wrote into its installation: $new"
echo "the installation serves"
