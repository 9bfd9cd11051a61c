#!/usr/bin/env bash
# Runs the tests that need a real X server and window manager: a private Xvfb (1920×1080) with
# openbox, then build/x11_window_tests on it. Expects a finished build (scripts/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
source scripts/private-desktop.sh
QT_QPA_PLATFORM=xcb build/x11_window_tests
