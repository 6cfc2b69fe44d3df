#!/usr/bin/env bash
# Runs a test program on a real X server: Qt's xcb platform in a private Xvfb,
# with no window manager or under openbox, where the X focus behaves as on a
# user's desktop (the offscreen platform has no X focus to lose).
#
#   on_x.sh none|openbox PROGRAM [ARGS...]
set -uo pipefail
. "$(dirname "$0")/../../tests/support/skip.sh"
manager=$1
shift
command -v Xvfb >/dev/null 2>&1 || skip_or_fail "Xvfb is not installed (scripts/setup.sh)"
if [ "$manager" = openbox ]; then
  command -v openbox >/dev/null 2>&1 || skip_or_fail "openbox is not installed (scripts/setup.sh)"
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/kestrel-x.XXXXXX") || exit 2
xvfb=
wm=
cleanup() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null && wait "$wm" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf -- "$work"
}
trap cleanup EXIT
# -displayfd: the server picks a free display and writes its number.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")" QT_QPA_PLATFORM=xcb
unset QT_QPA_PLATFORMTHEME XDG_CURRENT_DESKTOP DESKTOP_SESSION WAYLAND_DISPLAY
if [ "$manager" = openbox ]; then
  HOME="$work" openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm=$!
  # Managing the screen once it has taken the root window's substructure.
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
  done
fi
"$@"
