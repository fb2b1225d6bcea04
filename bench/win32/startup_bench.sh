#!/usr/bin/env bash
# Start-up of the Windows build under Wine, measured from outside: the time from launching
# an exe until its window titled 音文分段器 is shown, for yinwen.exe and for a bare Win32
# window built the same way, alternating. Run inside tests/win32/session.sh (Xvfb,
# openbox, a running wineserver). Prints figures; asserts nothing.
# Usage: session.sh build-windows --run bench/win32/startup_bench.sh build-windows [runs]
set -euo pipefail
build=${1:?usage: $0 build-windows [runs]}
runs=${2:-10}

visible() { [ -n "$(xdotool search --onlyvisible --name '^音文分段器$' 2>/dev/null)" ]; }

# Prints the milliseconds from launch to the window shown, then closes it.
measure() {
    local start end pid
    start=$(date +%s%N)
    wine "$1" >/dev/null 2>&1 &
    pid=$!
    until visible; do sleep 0.005; done
    end=$(date +%s%N)
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    until ! visible; do sleep 0.01; done
    echo $(((end - start) / 1000000))
}

tool=() bare=()
measure "$build/yinwen.exe" >/dev/null # the first start warms the file cache
for _ in $(seq "$runs"); do
    tool+=("$(measure "$build/yinwen.exe")")
    bare+=("$(measure "$build/bench/win32/bare_window.exe")")
done
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
t=$(median "${tool[@]}")
b=$(median "${bare[@]}")
echo "under Wine, launch to window shown (median of $runs): yinwen.exe $t ms, bare window $b ms, ratio $(awk -v t="$t" -v b="$b" 'BEGIN { printf "%.2f", t / b }')"
echo "size of yinwen.exe: $(stat -c %s "$build/yinwen.exe") bytes"
