#!/usr/bin/env bash
# Builds the tool and runs it.
#
# With a display ($DISPLAY set) the tool simply starts there. Without one, it starts on a
# private virtual X server (Xvfb), a screenshot of the window is saved to
# build/screenshot.png, and the tool keeps running until Ctrl+C.
#
#   tools/run.sh                    build, then run
#   tools/run.sh --screenshot-only  build, run under Xvfb, save the screenshot, exit
set -euo pipefail
cd "$(dirname "$0")/.."

screenshot_only=0
case "${1:-}" in
  --screenshot-only) screenshot_only=1 ;;
  "") ;;
  *) echo "usage: $0 [--screenshot-only]" >&2; exit 2 ;;
esac

tools/deps.sh
tools/build.sh
tool=build/ui/yinwen
shot=build/screenshot.png

if [ -n "${DISPLAY:-}" ] && [ "$screenshot_only" -eq 0 ]; then
  exec "$tool"
fi

if [ -z "${DISPLAY:-}" ]; then
  echo "No display here (\$DISPLAY is empty): starting the tool on a virtual X server (Xvfb)."
fi

# shellcheck source=../tests/support/xvfb_session.sh
. tests/support/xvfb_session.sh
cleanup() {
  trap - EXIT INT TERM
  if [ -n "$tool_pid" ] && kill -0 "$tool_pid" 2>/dev/null; then
    kill -TERM "$tool_pid" 2>/dev/null || true  # the tool closes its window and exits
    wait "$tool_pid" 2>/dev/null || true
  fi
  stop_session
}
trap cleanup EXIT
trap 'echo; echo "Stopping."; exit 0' INT TERM

start_xvfb

QT_QPA_PLATFORM=xcb "$tool" &
tool_pid=$!

# Wait for the window, then until it has been painted (its pixels are no longer black).
tool_alive_or_window() {
  kill -0 "$tool_pid" 2>/dev/null || fail "the tool ended early"
  window_shown "$MAIN_CAPTION"
}
wait_until tool_alive_or_window || fail "the window did not appear"
window=$(visible_window "$MAIN_CAPTION")
for _ in $(seq 100); do
  import -window "$window" "$shot" 2>/dev/null || true
  mean=$(convert "$shot" -format '%[fx:mean>0.05]' info: 2>/dev/null || echo 0)
  [ "$mean" = 1 ] && break
  sleep 0.05
done
echo "Screenshot of the window: $(pwd)/$shot"

if [ "$screenshot_only" -eq 1 ]; then
  exit 0
fi
echo "The tool runs on the virtual display $DISPLAY. Press Ctrl+C to end it."
wait "$tool_pid" || true
tool_pid=""
