#!/usr/bin/env bash
# End to end through the real yinwen.exe under Wine, by keyboard and hotkeys alone, inside
# the session of tests/win32/session.sh, with a private HOME whose ALSA default device
# writes what is played into a WAV file: an MP3 is loaded and played;
# while another Wine window has the focus, plain U and Ctrl+Shift+U do nothing, Shift+R
# seeks, Shift+U and Shift+O set the marks and their cues are heard in that order; the cut
# is frame-exact against the frame map. Then, with all four keys held by another program,
# the tool says once that it has no hotkeys.
# Usage: e2e_sound.sh yinwen.exe sound_helper.exe quiet.mp3 sound-home
set -euo pipefail
tool=${1:?usage: $0 yinwen.exe sound_helper.exe quiet.mp3 sound-home}
helper=${2:?}
quiet_mp3=${3:?}
sound_home=${4:?}
capture="$sound_home/capture.wav"
# shellcheck source=e2e_common.sh
. "$(dirname "$0")/e2e_common.sh"
helper_says() { HOME="$sound_home" wine "$helper" "$@" 2>/dev/null | tr -d '\r'; }

# Typed into the dialogs while the tool holds Shift+W, R, U and O, so the paths hold no
# capital letters (the tool takes those keys from every program).
work=$(mktemp -u /tmp/ywf-sound-XXXXXXXX | tr '[:upper:]' '[:lower:]')
mkdir -m 700 "$work"
tool_pid=""
other_pid=""
cleanup() {
    for pid in "$tool_pid" "$other_pid"; do
        if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid"; fi
    done
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/src" "$work/out"
src="$work/src/quiet take.mp3"
cp "$quiet_mp3" "$src"
rm -f "$capture"

# Another Wine program's window, holding no keys: it takes the focus during the presses.
start_other() {
    HOME="$sound_home" wine "$helper" hold "$1" >"$work/other.log" 2>&1 &
    other_pid=$!
    wait_until grep -q '^held' "$work/other.log" || fail "the other program did not start"
}
stop_other() {
    kill "$other_pid" 2>/dev/null || true
    wait "$other_pid" 2>/dev/null || true
    other_pid=""
}

HOME="$sound_home" wine "$tool" >"$work/tool.log" 2>&1 &
tool_pid=$!
activate "音文分段器"
window_gone "警告" || fail "a warning at start-up"
[ "$(helper_says try)" = "W0 R0 U0 O0" ] || fail "another program could take the hotkeys"
echo "hotkeys held while the tool runs: ok"

# The focus starts in 编辑框1; four Tabs reach 按钮1 "打开文件..." in MP3 mode.
keys Tab Tab Tab Tab space
answer_dialog "请选择您要截取的MP3文件" "$src"
activate "音文分段器"
keys ctrl+p
start_other -
activate "hotkeys-other"
keys u ctrl+shift+u
sleep 1.5
keys shift+r shift+r
sleep 1
keys shift+u
sleep 1.5
keys shift+o
sleep 1.5
activate "音文分段器"
keys ctrl+t
sleep 1
stop_other
heard=$(helper_says cues "$(winpath "$capture")")
[ "$heard" = "start end" ] || fail "cues heard: '$heard' (expected 'start end')"
echo "Shift+U and Shift+O from another window, their cues heard, U and Ctrl+Shift+U silent: ok"

# 按钮2 "截取/切割" is one Tab after 按钮1, where the focus came back after loading.
activate "音文分段器"
keys Tab space
answer_dialog "请选择保存路径" "$work/out"
dismiss "信息："
wait_until test -n "$(find "$work/out" -name '*quiet take.mp3')" || fail "no cut written"
out=$(find "$work/out" -name '*quiet take.mp3' | head -n 1)
read -r word k n t < <(helper_says cut "$(winpath "$src")" "$(winpath "$out")") ||
    fail "the cut is not frame-exact: $(helper_says cut "$(winpath "$src")" "$(winpath "$out")")"
[ "$word" = "frames" ] || fail "the cut is not frame-exact"
[ "$n" -gt 0 ] || fail "an empty cut"
# Both ends are the first frames of a percent: floor(p × T / 100) for some p, or T.
boundary() {
    local f=$1 p
    [ "$f" -eq "$t" ] && return 0
    for ((p = 0; p < 100; p++)); do [ $((p * t / 100)) -eq "$f" ] && return 0; done
    return 1
}
boundary "$k" || fail "the cut starts at frame $k, inside a percent of $t frames"
boundary $((k + n)) || fail "the cut ends at frame $((k + n)), inside a percent of $t frames"
[ "$k" -gt 0 ] || fail "the start mark is at the very beginning: the presses did not move it"
echo "cut of frames $k..$((k + n)) of $t, frame-exact: ok"

close_tool "$work/tool.log"
[ "$(helper_says try)" = "W1 R1 U1 O1" ] || fail "the hotkeys were not released"

# All four held by another program: the tool says so once, then works on.
start_other WRUO
grep -q '^held W1 R1 U1 O1' "$work/other.log" || fail "the other program got no keys"
HOME="$sound_home" wine "$tool" >"$work/tool.log" 2>&1 &
tool_pid=$!
dismiss "警告"
activate "音文分段器"
sleep 0.5
window_gone "警告" || fail "the warning came twice"
keys alt+F4
wait "$tool_pid" || fail "tool exited with an error"
tool_pid=""
stop_other
echo "no hotkeys: said once: ok"
echo "PASS"
