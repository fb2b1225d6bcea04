#!/usr/bin/env bash
# Runs a Python check against the real binary on a private desktop with the accessibility
# bus, as a screen reader sees it: Xvfb, a window manager (openbox, or evilwm), a private
# session D-Bus, at-spi-bus-launcher and at-spi2-registryd, then the tool with Qt's
# accessibility bridge on, then the check.
#
#   atspi_session.sh TOOL CHECK.py [args...]
#
# Exit status: the check's; 77 when a piece of the desktop is missing or did not start
# (ctest reports the test as skipped only if told so; the suite's deps install them all).
set -u

tool="$1"; check="$2"; shift 2
libexec=/usr/libexec
for need in Xvfb dbus-daemon xdotool "$libexec/at-spi-bus-launcher" "$libexec/at-spi2-registryd"; do
  command -v "$need" >/dev/null || { echo "missing $need" >&2; exit 77; }
done
wm=""
for candidate in openbox evilwm; do
  command -v "$candidate" >/dev/null && { wm="$candidate"; break; }
done
[ -n "$wm" ] || { echo "missing a window manager (openbox)" >&2; exit 77; }

work="$(mktemp -d "${TMPDIR:-/tmp}/ywf-atspi.XXXXXX")"
mkdir -p "$work/logs" "$work/run" "$work/home"
chmod 700 "$work/run"
pids=()

finish() {
  local rc="$1" i pid
  trap - EXIT INT TERM
  for ((i=${#pids[@]}-1; i>=0; i--)); do
    pid="${pids[$i]}"
    kill -TERM "$pid" 2>/dev/null
  done
  for pid in "${pids[@]}"; do
    for _ in $(seq 30); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  if [ "$rc" = 0 ]; then rm -rf "$work"; else
    echo "--- tool output ---" >&2; cat "$work/logs/tool.log" >&2 2>/dev/null
    echo "logs kept in $work/logs" >&2
  fi
  exit "$rc"
}
trap 'finish $?' EXIT
trap 'finish 130' INT TERM

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset >"$work/logs/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; finish 77; }
DISPLAY=":$(head -n1 "$work/display" | tr -d '[:space:]')"
export DISPLAY

export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/home/.config"
"$wm" >"$work/logs/wm.log" 2>&1 &
pids+=($!)

dbus-daemon --session --nofork --nopidfile --print-address=4 --address="unix:path=$work/bus" \
  4>"$work/bus.addr" >"$work/logs/dbus.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/bus.addr" ] && break; sleep 0.1; done
[ -s "$work/bus.addr" ] || { echo "dbus-daemon did not start" >&2; finish 77; }
DBUS_SESSION_BUS_ADDRESS="$(head -n1 "$work/bus.addr")"
export DBUS_SESSION_BUS_ADDRESS
unset AT_SPI_BUS_ADDRESS SESSION_MANAGER

"$libexec/at-spi-bus-launcher" --launch-immediately --a11y=1 >"$work/logs/bus-launcher.log" 2>&1 &
pids+=($!)
a11y=""
for _ in $(seq 100); do
  a11y="$(dbus-send --bus="$DBUS_SESSION_BUS_ADDRESS" --print-reply=literal --dest=org.a11y.Bus \
          /org/a11y/bus org.a11y.Bus.GetAddress 2>/dev/null | tr -d '[:space:]')"
  [ -n "$a11y" ] && break
  sleep 0.1
done
[ -n "$a11y" ] || { echo "the accessibility bus did not start" >&2; finish 77; }
"$libexec/at-spi2-registryd" >"$work/logs/registryd.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  dbus-send --bus="$a11y" --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.GetNameOwner string:org.a11y.atspi.Registry >/dev/null 2>&1 && break
  sleep 0.1
done

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
unset QT_QPA_PLATFORM QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE
export SDL_AUDIODRIVER=dummy LANG="${YWF_ATSPI_LANG:-C.UTF-8}" LC_ALL="${YWF_ATSPI_LANG:-C.UTF-8}"
export YWF_ATSPI_WORK="$work"
"$tool" >"$work/logs/tool.log" 2>&1 &
tool_pid=$!
pids+=("$tool_pid")
export YWF_TOOL_PID="$tool_pid"

/usr/bin/python3 "$check" "$@"
rc=$?
finish "$rc"
