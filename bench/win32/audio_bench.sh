#!/usr/bin/env bash
# The Windows sound figures under Wine: makes a minute of 128 kbit/s stereo (sox, lame),
# runs build-windows/bench/win32/audio_bench.exe with the sound captured to a file (the
# private HOME of the sound tests), then the tool's idle CPU with that file loaded.
# Run inside the test session: tests/win32/session.sh build-windows --run \
#     bench/win32/audio_bench.sh build-windows
# Prints figures; asserts nothing.
set -euo pipefail
build=$(realpath "${1:?usage: $0 build-windows [seconds]}")
seconds=${2:-10}
# shellcheck source=../audio/rest_cpu.sh
. "$(dirname "$0")/../audio/rest_cpu.sh"
home="$build/sound-home"
mp3=/tmp/ywf_bench_128k_stereo_60s.mp3
if [ ! -f "$mp3" ]; then
    sox -R -n -r 44100 -c 2 -b 16 /tmp/ywf_bench_60s.wav synth 60 pinknoise vol 0.3
    lame --quiet -b 128 /tmp/ywf_bench_60s.wav "$mp3"
    rm -f /tmp/ywf_bench_60s.wav
fi
HOME="$home" wine "$build/bench/win32/audio_bench.exe" "$(winepath -w "$mp3")" 2>/dev/null | tr -d '\r'

# Idle: the tool with the file loaded and nothing playing, measured from outside.
HOME="$home" wine "$build/yinwen.exe" >/dev/null 2>&1 &
launcher=$!
tool_window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }
for _ in $(seq 100); do [ -n "$(tool_window 音文分段器)" ] && break; sleep 0.1; done
xdotool windowactivate --sync "$(tool_window 音文分段器)" >/dev/null 2>&1 || true
xdotool key --delay 60 Tab Tab Tab Tab space
for _ in $(seq 100); do [ -n "$(tool_window 请选择您要截取的MP3文件)" ] && break; sleep 0.1; done
sleep 0.3
xdotool type --delay 30 "$(winepath -w "$mp3")"
xdotool key Return
sleep 2
# The exe's own process (wine execs the loader, so the launcher's pid may differ).
pid=$(pgrep -n -f 'yinwen\.exe' || echo "$launcher")
print_rest_cpu "$pid" "$seconds"
xdotool key --window "$(tool_window 音文分段器)" alt+F4 || true
wait "$launcher" 2>/dev/null || true
