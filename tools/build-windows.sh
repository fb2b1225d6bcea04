#!/usr/bin/env bash
# Cross-builds the Windows tool with mingw-w64 into build-windows/: build-windows/yinwen.exe,
# one static exe, and the tests that run under Wine. Installs what is missing first.
# Extra arguments go to cmake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" "$@" | { grep -v "^-- " || true; }
cmake --build build-windows --parallel "$(nproc)"
