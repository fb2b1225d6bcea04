#!/usr/bin/env bash
# install_test.sh BUILD_DIR APP_ID
set -euo pipefail
build="$1"; id="$2"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/yinwen "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml" \
         "share/icons/hicolor/scalable/apps/$id.svg" share/man/man1/yinwen.1; do
  [ -s "$prefix/$f" ] || fail "not installed: $f"
done
desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop entry refused"
grep -qx "Icon=$id" "$prefix/share/applications/$id.desktop" || fail "desktop entry names another icon"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" || fail "metainfo refused"
grep -q "Shift+U" "$prefix/share/man/man1/yinwen.1" || fail "the manual lacks the hotkeys"

# --help and --version print and exit without any display.
no_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
out="$("${no_display[@]}" "$prefix/bin/yinwen" --help)" || fail "--help failed"
grep -q -- "--version" <<<"$out" || fail "--help does not list the options: $out"
out="$("${no_display[@]}" "$prefix/bin/yinwen" --version)" || fail "--version failed"
[[ "$out" =~ ^yinwen\ [0-9] ]] || fail "--version printed '$out'"

# Without a display: one clear line and a failure status, not Qt's abort.
set +e
err="$("${no_display[@]}" "$prefix/bin/yinwen" 2>&1 >/dev/null)"
rc=$?
set -e
[ "$rc" = 1 ] || fail "without a display the status is $rc"
[[ "$err" == "yinwen: no display"* ]] || fail "without a display it said '$err'"
# A display named in DISPLAY is used through X11 even in a Wayland session.
set +e
err="$(ulimit -c 0; env -u QT_QPA_PLATFORM DISPLAY=:4242 WAYLAND_DISPLAY=wayland-4242 \
       "$prefix/bin/yinwen" 2>&1 >/dev/null)"
set -e
grep -q "xcb" <<<"$err" || fail "with DISPLAY set the X11 platform was not chosen: $err"

# Without X11 the hotkeys cannot be registered, and one line says so and why.
log="$prefix/offscreen.log"
QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy "$prefix/bin/yinwen" >/dev/null 2>"$log" &
pid=$!
for _ in $(seq 200); do grep -q "hotkeys" "$log" && break; sleep 0.05; done
kill -TERM "$pid"
wait "$pid" || true
[ "$(grep -c "hotkeys" "$log")" = 1 ] || fail "no single line about the hotkeys: $(cat "$log")"
grep -q '^yinwen: the system-wide hotkeys .* are off: they need an X11 display and this one is "offscreen"' "$log" ||
  fail "the hotkey line does not say why: $(cat "$log")"
echo "ok"
