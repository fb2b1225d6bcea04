#!/usr/bin/env bash
# Saves a picture of the Windows tool's window under Wine, frame included, for the README.
# Run inside tests/win32/session.sh: session.sh build-windows --run tests/win32/screenshot.sh
#   build-windows/yinwen.exe docs/screenshot-windows.png
set -euo pipefail
tool=${1:?usage: $0 path/to/yinwen.exe out.png}
out=${2:?usage: $0 path/to/yinwen.exe out.png}
wine "$tool" >/dev/null 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
for _ in $(seq 200); do
    id=$(xdotool search --onlyvisible --name '^音文分段器$' 2>/dev/null | head -n 1) || true
    [ -n "${id:-}" ] && break
    sleep 0.05
done
[ -n "${id:-}" ] || { echo "no window" >&2; exit 1; }
xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
sleep 1 # let the window paint
# The frame is the window manager's parent of the client window.
frame=$(xwininfo -tree -id "$id" | awk '/Parent window id:/ { print $4 }')
geometry=$(xwininfo -id "$frame" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
  /Width:/ { w = $2 } /Height:/ { h = $2 } END { printf "%dx%d+%d+%d", w, h, x, y }')
import -window root -crop "$geometry" +repage "$out"
echo "saved $out ($geometry)"
