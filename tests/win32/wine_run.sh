#!/usr/bin/env bash
# Runs a Windows program under Wine with the test prefix of this build tree, never the
# user's own: wine_run.sh PREFIX program.exe [arguments...]. The prefix is made on first
# use (under a lock, as ctest starts tests in parallel).
set -euo pipefail
prefix=$(realpath -m "${1:?usage: $0 prefix program.exe [args...]}")
shift
export WINEPREFIX=$prefix
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [ ! -f "$prefix/system.reg" ]; then
      wineboot -i >/dev/null 2>&1 || true
      wineserver -w || true
    fi
  ) 9>"$prefix.lock"
fi
exec wine "$@"
