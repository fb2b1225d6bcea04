#!/usr/bin/env bash
# End to end through the real yinwen.exe under Wine, by keyboard alone (xdotool), inside
# the session of tests/win32/session.sh (Xvfb, openbox, the build tree's Wine prefix):
# a TXT split at N bytes and an equal-parts split through the real file and folder
# dialogs, outputs checked byte for byte; then a file with the wrong extension is refused
# with a warning and the tool stays unloaded.
# Usage: e2e.sh path/to/yinwen.exe
set -euo pipefail
tool=${1:?usage: $0 path/to/yinwen.exe}
# shellcheck source=e2e_common.sh
. "$(dirname "$0")/e2e_common.sh"

# Typed into the dialogs while the tool holds Shift+W, R, U and O system-wide, so the paths
# hold no capital letters (the tool takes those keys from every program).
work=$(mktemp -u /tmp/ywf-e2e-XXXXXXXX | tr '[:upper:]' '[:lower:]')
mkdir -m 700 "$work"
tool_pid=""
cleanup() {
    if [ -n "$tool_pid" ] && kill -0 "$tool_pid" 2>/dev/null; then kill "$tool_pid"; fi
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/src" "$work/out" "$work/parts"
printf 'Hello, 世界! line one\r\nline two\r\n' >"$work/src/sample.txt"
# 101 bytes with a zero byte in them: equal parts copy bytes, not text.
{ printf 'part-one-'; printf '\000'; head -c 91 /dev/zero | tr '\0' 'x'; } >"$work/src/data.txt"
printf 'not text' >"$work/src/wrong.mp3"

wine "$tool" >"$work/tool.log" 2>&1 &
tool_pid=$!

activate "音文分段器"
# The focus starts in 编辑框1. Type the length, then Tab to 单选框1 and Down to TXT mode.
type_text "5"
keys Tab Tab Down Tab space # ... 单选框2, then 按钮1 "打开文件..."
answer_dialog "请选择您要切割的TXT文件" "$work/src/sample.txt"
activate "音文分段器"
keys Tab space # 按钮2 "截取/切割"
answer_dialog "请选择保存路径" "$work/out"
dismiss "信息："

wait_until test -f "$work/out/2sample.txt" || fail "no output files"
cmp <(head -c 5 "$work/src/sample.txt") "$work/out/1sample.txt" || fail "1sample.txt differs"
cmp <(tail -c +6 "$work/src/sample.txt") "$work/out/2sample.txt" || fail "2sample.txt differs"
[ "$(find "$work/out" -mindepth 1 | wc -l)" -eq 2 ] || fail "unexpected files in out: $(ls -A "$work/out")"
echo "TXT split: ok"

# Equal parts. The focus is back on 按钮2; 按钮3 unloads and unlocks the controls.
activate "音文分段器"
keys Tab space Tab Tab # 按钮3, then 按钮4, then 编辑框1 (its text selected)
type_text "3"
keys Tab space Tab Tab Tab space # tick 选择框1, pass both radio buttons, 按钮1
answer_dialog "请选择您要切割的TXT文件" "$work/src/data.txt"
activate "音文分段器"
keys Tab space # 按钮2
answer_dialog "请选择保存路径" "$work/parts"
dismiss "信息："

wait_until test -f "$work/parts/3data.txt" || fail "no part files"
src="$work/src/data.txt"
cmp <(head -c 33 "$src") "$work/parts/1data.txt" || fail "part 1 differs"
cmp <(tail -c +34 "$src" | head -c 33) "$work/parts/2data.txt" || fail "part 2 differs"
cmp <(tail -c +67 "$src") "$work/parts/3data.txt" || fail "part 3 differs"
[ "$(find "$work/parts" -mindepth 1 | wc -l)" -eq 3 ] || fail "unexpected files in parts"
echo "equal parts: ok"

# A file with the wrong extension: the warning, and the tool stays unloaded, so the cut
# asks for a file instead of a folder.
activate "音文分段器"
keys Tab space Tab Tab Tab Tab Tab Tab space # 按钮3 unloads; on to 按钮1
answer_dialog "请选择您要切割的TXT文件" "$work/src/wrong.mp3"
dismiss "警告"
activate "音文分段器"
keys Tab space # 按钮2
dismiss "警告"
window_gone "请选择保存路径" || fail "the cut went on without a loaded file"
echo "wrong extension: ok"

# Alt+F4 closes the window through the usual shut-down and the tool exits cleanly.
close_tool "$work/tool.log"
[ "$(find "$work/out" "$work/parts" -name '.ywf-*' | wc -l)" -eq 0 ] || fail "temporary files left"
echo "PASS"
