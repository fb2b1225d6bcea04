# shellcheck shell=bash
# Shared by every script that needs a private X server (source it): a private Xvfb on a free display, the
# tool started on it, and waits on conditions with time limits instead of fixed sleeps.
# Needs Xvfb, xdotool and x11-utils.

E2E_TIMEOUT=${E2E_TIMEOUT:-20}

# The main window's caption, read from the one place that holds it.
MAIN_CAPTION=$(sed -n 's/.*windowCaption = "\(.*\)";.*/\1/p' \
  "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/../../core/texts.hpp")
[ -n "$MAIN_CAPTION" ] || { echo "FAIL: no window caption in core/texts.hpp" >&2; exit 1; }
xvfb_pid=""
tool_pid=""

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# A command that ends the script through `set -e` says which one it was.
set -E
trap 'echo "FAIL: line $LINENO of ${BASH_SOURCE[0]:-$0}: \"$BASH_COMMAND\" exited with $?" >&2' ERR

stop_session() {
    if [ -n "$tool_pid" ] && kill -0 "$tool_pid" 2>/dev/null; then kill -KILL "$tool_pid"; fi
    if [ -n "$xvfb_pid" ] && kill -0 "$xvfb_pid" 2>/dev/null; then kill "$xvfb_pid"; fi
    wait 2>/dev/null || true
}

# Starts Xvfb on a display it picks itself (-displayfd) and exports DISPLAY. -noreset: by
# default the server resets whenever its last client leaves (a polling xdotool, say) and
# refuses connections while it does, so the tool or a helper program started at that
# moment could not open the display.
start_xvfb() {
    local dir fifo
    dir=$(mktemp -d)
    fifo="$dir/display"
    mkfifo -m 600 "$fifo"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
    xvfb_pid=$!
    local display=""
    read -r -t "$E2E_TIMEOUT" display <"$fifo" || true
    rm -rf "$dir"
    [ -n "$display" ] || fail "Xvfb did not report a display"
    export DISPLAY=":$display"
}

# Makes a new private folder and prints its path. Paths are typed into the tool's dialogs
# while the tool holds Shift+W, R, U and O on the whole display, so the path holds no
# capital letter: such a letter reaches the dialog only while another grab of the keyboard
# (an open completion list) happens to come first, and is lost otherwise.
new_work_dir() {
    local dir
    for _ in 1 2 3 4 5 6 7 8; do
        dir=$(mktemp -u /tmp/ywf-e2e-XXXXXXXXXX | tr '[:upper:]' '[:lower:]')
        if mkdir -m 700 "$dir" 2>/dev/null; then
            echo "$dir"
            return 0
        fi
    done
    fail "cannot make a work folder under /tmp"
}

# Polls until `"$@"` succeeds, for at most E2E_TIMEOUT seconds.
wait_until() {
    local deadline=$((SECONDS + E2E_TIMEOUT))
    until "$@"; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.05
    done
}

# Prints the id of the first visible window whose name is exactly $1.
visible_window() {
    # sed reads to the end: an early exit would fail the pipe (pipefail) when two match.
    { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true; } | sed -n 1p
}

window_shown() { [ -n "$(visible_window "$1")" ]; }
window_gone() { [ -z "$(visible_window "$1")" ]; }

# Waits for the window named $1, gives it the keyboard focus (there is no window manager
# to do it) and prints its id.
focus_window() {
    wait_until window_shown "$1" || fail "no window named '$1'"
    local id
    id=$(visible_window "$1")
    xdotool windowfocus --sync "$id" || fail "cannot focus '$1'"
    wait_until focused_is "$id" || fail "'$1' did not take the focus"
    echo "$id"
}

focused_is() {
    local f
    f=$(xdotool getwindowfocus 2>/dev/null) || return 1
    [ "$f" = "$1" ]
}

keys() { xdotool key --delay 30 "$@"; }
type_text() { xdotool type --delay 15 "$1"; }

# In the focused file dialog: replaces the file-name box's text with $1 and presses Enter
# (which also does when the completion list is open).
type_path_and_enter() {
    keys ctrl+a
    type_text "$1"
    keys Return
}
