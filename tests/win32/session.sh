#!/usr/bin/env bash
# Runs the Windows tests (ctest label `windows`) of a cross-build tree under Wine, headless:
# a private Xvfb with a window manager, the build tree's own Wine prefix with a CJK font,
# and one wineserver kept alive for the whole run so each test program starts at once.
# Usage: session.sh BUILD_DIR [ctest arguments...]
#        session.sh BUILD_DIR --run COMMAND...   (any command inside the same session)
set -euo pipefail
build=$(realpath "${1:?usage: $0 build-dir [ctest args...]}")
shift
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../support/xvfb_session.sh
. "$here/../support/xvfb_session.sh"

export WINEPREFIX="$build/wine-prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
wm_pid=""
cleanup() {
    wineserver -k 2>/dev/null || true
    if [ -n "$wm_pid" ] && kill -0 "$wm_pid" 2>/dev/null; then kill "$wm_pid"; fi
    stop_session
}
trap cleanup EXIT
trap 'exit 143' TERM INT

start_xvfb
# A window manager: without one Wine can lose keys sent to a message box.
openbox --sm-disable >/dev/null 2>&1 &
wm_pid=$!

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w
fi
if [ ! -f "$WINEPREFIX/.ywf-fonts" ]; then
    wine regedit /S "$(winepath -w "$here/cjk_fonts.reg")" >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.ywf-fonts"
fi
wineserver -p
# Wine's own services start with the first program; start them here, away from the output
# of the tests, which they would otherwise hold open.
wineboot >/dev/null 2>&1 </dev/null || true

if [ "${1:-}" = "--run" ]; then
    shift
    "$@"
else
    ctest --test-dir "$build" -L windows --output-on-failure "$@"
fi
