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
echo "ok"
