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

# A clean run is remembered by a fingerprint of the checks and every project source and
# header, so that running the suite again without changes does not repeat it.
stamp="$build/clang-tidy.clean"
fingerprint=$( { clang-tidy --version; cat .clang-tidy;
  cat "$build/compile_commands.json"
  find core platform app intake split audition info events ui tests bench -type f \
    \( -name '*.cpp' -o -name '*.hpp' \) -print0 | sort -z | xargs -0 sha256sum; } | sha256sum)
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$fingerprint" ]; then
  echo "clang-tidy: clean (nothing changed since the last clean run)"
  exit 0
fi

echo "clang-tidy: the project's C++ sources"
rm -f "$stamp"
if ! run-clang-tidy -quiet -p "$build" -j "$(nproc)" \
  -header-filter "^$root/($folders)/" "^$root/($folders)/.*\.cpp\$" \
  >"$build/clang-tidy.log" 2>&1; then
  # The findings, without the progress lines and the colours.
  sed 's/\x1b\[[0-9;]*m//g' "$build/clang-tidy.log" | grep -A8 -E '(error|warning): ' >&2 ||
    cat "$build/clang-tidy.log" >&2
  echo "clang-tidy: findings above (whole log: $build/clang-tidy.log)" >&2
  exit 1
fi
echo "$fingerprint" >"$stamp"
echo "clang-tidy: clean"
