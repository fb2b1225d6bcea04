#!/usr/bin/env bash
# Idle CPU of the whole tool, measured from outside: the tool on a private Xvfb with SDL's
# dummy sound driver (which paces itself like a real device), an MP3 loaded through the
# real dialog and nothing playing. Prints the share of one core over the window; asserts
# nothing.
# Usage: bench/audio/idle_cpu.sh path/to/yinwen [seconds] [mp3]
set -euo pipefail
tool=${1:?usage: $0 path/to/yinwen [seconds] [mp3]}
seconds=${2:-10}
here=$(cd "$(dirname "$0")" && pwd)
mp3=${3:-$here/../../samples/counting_1_to_100.mp3}
# shellcheck source=../../tests/support/xvfb_session.sh
. "$here/../../tests/support/xvfb_session.sh"
# shellcheck source=rest_cpu.sh
. "$here/rest_cpu.sh"
trap stop_session EXIT
start_xvfb

SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=xcb "$tool" >/dev/null 2>&1 &
tool_pid=$!
# From 编辑框1 four tabs reach 按钮1 "打开文件..." (MP3 mode is the default).
focus_window "音文分段器" >/dev/null
keys Tab Tab Tab Tab space
focus_window "请选择您要截取的MP3文件" >/dev/null
type_path_and_enter "$mp3"
wait_until window_gone "请选择您要截取的MP3文件" || fail "file dialog did not close"
sleep 2 # the sound device opens just after the window is shown

print_rest_cpu "$tool_pid" "$seconds"
