# shellcheck shell=bash
# What the end-to-end scripts under Wine share: waiting, finding and activating windows by
# name, typing, and answering dialogs with xdotool. Sourced; E2E_TIMEOUT (seconds) bounds
# each wait.
E2E_TIMEOUT=${E2E_TIMEOUT:-30}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
# Polls until `"$@"` succeeds, for at most E2E_TIMEOUT seconds.
wait_until() {
    local deadline=$((SECONDS + E2E_TIMEOUT))
    until "$@"; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.1
    done
}
# Wine keeps the X windows of closed boxes around: only visible ones count. sed reads to
# the end: an early exit would fail the pipe (pipefail) when two windows match.
visible_window() {
    { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true; } | sed -n 1p
}
window_shown() { [ -n "$(visible_window "$1")" ]; }
window_gone() { [ -z "$(visible_window "$1")" ]; }
active_is() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
activate() {
    wait_until window_shown "$1" || fail "no window named '$1'"
    local id
    id=$(visible_window "$1")
    xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
    wait_until active_is "$id" || fail "'$1' did not become active"
}
keys() { xdotool key --delay 60 "$@"; }
type_text() { xdotool type --delay 30 "$1"; }
winpath() { winepath -w "$1" 2>/dev/null; }
# In the focused dialog: the path typed into its name box, then Enter.
answer_dialog() {
    activate "$1"
    sleep 0.3
    type_text "$(winpath "$2")"
    keys Return
    wait_until window_gone "$1" || fail "'$1' did not close"
}
dismiss() {
    activate "$1"
    keys Return
    wait_until window_gone "$1" || fail "'$1' did not close"
}
# Alt+F4 on the main window: the tool ($tool_pid) exits cleanly, or its log ($1) is shown.
close_tool() {
    activate "音文分段器"
    keys alt+F4
    local status=0
    wait "$tool_pid" || status=$?
    tool_pid=""
    [ "$status" -eq 0 ] || { cat "$1" >&2; fail "tool exited with $status"; }
}
