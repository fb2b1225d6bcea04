#!/usr/bin/env bash
# Static checks, run by tools/test.sh after the build: clang-tidy with the checks of
# .clang-tidy over the project's own C++ sources (through the build's
# compile_commands.json, two files at a time per core), and shellcheck over every shell
# script. Fails on any finding.
# Usage: tools/lint.sh [build-folder]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build}
[ -f "$build/compile_commands.json" ] || { echo "no $build/compile_commands.json: build first" >&2; exit 1; }

# The project's own folders; generated files (moc, embedded clips) live under the build.
folders='core|platform|app|intake|split|audition|info|events|ui|tests|bench'

echo "shellcheck: every shell script"
scripts=()
while IFS= read -r -d '' file; do
  case "$file" in
    *.sh) scripts+=("$file") ;;
    *) head -n 1 "$file" | grep -Eq '^#!.*\b(ba)?sh\b' && scripts+=("$file") ;;
  esac
done < <(find tools tests bench .ci -type f -print0)
shellcheck -x -P SCRIPTDIR "${scripts[@]}"

echo "clang-tidy: the project's C++ sources"
run-clang-tidy -quiet -p "$build" -j "$(nproc)" \
  -header-filter "^$root/($folders)/" "^$root/($folders)/.*\.cpp\$" \
  > "$build/clang-tidy.log" 2>&1 || { grep -v '^\(clang-tidy\|\[\)' "$build/clang-tidy.log" | grep -B2 -A6 -E 'error:|warning:' >&2 || cat "$build/clang-tidy.log" >&2; exit 1; }
echo "clang-tidy: clean"
