#!/usr/bin/env bash
# Installs what is missing, builds, and starts hefeng.
#   scripts/run.sh            the demo data directory demo-data/ (filled with generated
#                             market data on first use)
#   scripts/run.sh DIR        your own data directory
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh hefeng hefeng-cli

appdir="${1:-}"
if [ -z "$appdir" ]; then
  appdir="$PWD/demo-data"
  if [ ! -e "$appdir/shname.tbl" ] && build/hefeng-cli demo-import --help >/dev/null 2>&1; then
    mkdir -p "$appdir"
    build/hefeng-cli demo-import "$appdir/demo.day" --stocks 60 --days 250 --seed 1
    build/hefeng-cli --appdir "$appdir" append "$appdir/demo.day"
  fi
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: starting hefeng under Xvfb on :99" >&2
  Xvfb :99 -screen 0 1280x1024x24 >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
  export DISPLAY=:99
  sleep 1
fi
exec_status=0
build/hefeng --appdir "$appdir" || exec_status=$?
exit $exec_status
