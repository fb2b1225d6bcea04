#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer
# on) into build-fuzz/ and runs each one from its committed corpus.
#
#   tools/fuzz.sh                 every target for 20 s (what CI runs)
#   tools/fuzz.sh SECONDS         every target for SECONDS
#   tools/fuzz.sh TARGET SECONDS  one target, for as long as wanted
#
# New inputs go to a scratch folder that is removed afterwards; a crash leaves its input
# in build-fuzz/artifacts/ and fails the run. Targets: mp3_scan_fuzz wav_fuzz rules_fuzz
# cut_command_fuzz.
set -euo pipefail
cd "$(dirname "$0")/.."

targets=(mp3_scan_fuzz wav_fuzz rules_fuzz cut_command_fuzz)
seconds=20
if [ $# -ge 2 ]; then
  targets=("$1")
  seconds=$2
elif [ $# -eq 1 ]; then
  seconds=$1
fi

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DYWF_FUZZ=ON -DBUILD_TESTING=OFF -DYWF_BUILD_BENCH=OFF | { grep -v "^-- " || true; }
cmake --build build-fuzz --parallel "$(nproc)" --target "${targets[@]}"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p build-fuzz/artifacts
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for t in "${targets[@]}"; do
  seeds=(fuzz/corpus/"$t")
  case $t in
    mp3_scan_fuzz) seeds+=(tests/fixtures/mp3) ;;
    wav_fuzz) seeds+=(audition/cues) ;;
  esac
  mkdir -p "$scratch/$t"
  echo "fuzzing $t for ${seconds} s"
  status=0
  build-fuzz/fuzz/"$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix=build-fuzz/artifacts/"$t"- \
    "$scratch/$t" "${seeds[@]}" >"$scratch/$t.log" 2>&1 || status=$?
  grep -E "^(stat::number_of_executed_units|SUMMARY)" "$scratch/$t.log" || true
  if [ "$status" -ne 0 ]; then
    tail -60 "$scratch/$t.log"
    echo "$t found a fault (exit $status): its input is in build-fuzz/artifacts/"
    exit 1
  fi
done
