#!/usr/bin/env bash
# The whole test suite from a fresh checkout: installs what is missing, builds, runs ctest;
# then cross-builds the Windows tool and runs its tests (label `windows`) under Wine; then
# the static checks (clang-tidy and shellcheck, tools/lint.sh).
# Extra arguments go to both cmake configure steps.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
tools/build.sh "$@"
# A test that fails is run once more before it fails the run: a shared, heavily loaded
# machine can still push a test that waits on a real X server past its time limits.
(cd build && ctest --output-on-failure --timeout 300 -j "$(nproc)" --repeat until-pass:2)
tools/build-windows.sh "$@"
tests/win32/session.sh build-windows --timeout 300 -j "$(nproc)"
tools/sanitize.sh "$@"  # the suite again under ASan+UBSan
tools/fuzz.sh           # each fuzzer briefly
tools/lint.sh build
