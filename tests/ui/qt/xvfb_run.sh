#!/usr/bin/env bash
# Runs a command under Qt's xcb platform on a private Xvfb, for the widget tests whose
# behaviour depends on the real platform (its key bindings, for one).
# Usage: xvfb_run.sh command [args...]
set -euo pipefail
# shellcheck source=../../support/xvfb_session.sh
. "$(cd "$(dirname "$0")" && pwd)/../../support/xvfb_session.sh"
trap stop_session EXIT
start_xvfb
QT_QPA_PLATFORM=xcb "$@"
