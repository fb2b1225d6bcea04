#!/usr/bin/env bash
# Start-up benchmark, measured from outside the binary: the time from launching the tool
# on a private Xvfb until its window is mapped, and its peak resident memory (VmHWM) once
# the window is shown. Prints figures; asserts nothing.
# Usage: bench/startup/startup_bench.sh path/to/yinwen [runs]
set -euo pipefail
tool=${1:?usage: $0 path/to/yinwen [runs]}
runs=${2:-15}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../tests/support/xvfb_session.sh
. "$here/../../tests/support/xvfb_session.sh"
trap stop_session EXIT
start_xvfb

times=()
peak=0
for _ in $(seq "$runs"); do
  start=$(date +%s%N)
  SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=xcb "$tool" >/dev/null 2>&1 &
  tool_pid=$!
  until window_shown "$MAIN_CAPTION"; do :; done
  end=$(date +%s%N)
  times+=("$(((end - start) / 1000))")
  sleep 0.3  # the event loop at rest
  hwm=$(awk '/VmHWM/ { print $2 }' "/proc/$tool_pid/status")
  [ "$hwm" -gt "$peak" ] && peak=$hwm
  kill -TERM "$tool_pid"
  wait "$tool_pid" 2>/dev/null || true
  tool_pid=""
done

printf '%s\n' "${times[@]}" | sort -n | awk -v runs="$runs" -v peak="$peak" '
  { t[NR] = $1 / 1000 }
  END {
    med = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
    printf "xcb on Xvfb  runs=%d  launch to mapped window, ms: min %.1f  median %.1f  max %.1f  VmHWM max %d kB\n",
           runs, t[1], med, t[NR], peak
  }'
