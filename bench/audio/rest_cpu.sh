# shellcheck shell=bash
# Sourced by the idle benchmarks of Linux and Windows: the CPU of a running tool measured
# from outside, through /proc.

# Prints the share of one core that process $1 uses over the next $2 seconds.
print_rest_cpu() {
    local pid=$1 seconds=$2 hz before after
    hz=$(getconf CLK_TCK)
    before=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
    sleep "$seconds"
    after=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
    awk -v t=$((after - before)) -v hz="$hz" -v s="$seconds" \
        'BEGIN { printf "tool at rest with an MP3 loaded: %.3f %% of one core over %d s\n", t / hz / s * 100, s }'
}
