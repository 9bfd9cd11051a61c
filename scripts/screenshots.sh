#!/usr/bin/env bash
# Regenerates the pictures of every screen under docs/screens/ (or the folder given): a private Xvfb (1920×1080) with
# openbox, a scratch data directory filled from the sample bars and a small ledger, and the
# program walking through its screens (hefeng --screenshots) at display scale 1, so that the
# pictures match the designed twips one to one. Expects a finished build (scripts/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

out=${1:-docs/screens}
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

data="$work/data"
cli=(build/hefeng-cli --appdir "$data")
"${cli[@]}" init >/dev/null
"${cli[@]}" import tests/data/tdx-sample/vipdoc --names tests/data/tdx-sample/names.csv >/dev/null
"${cli[@]}" ledger deposit 100000 --date 20240102 >/dev/null
"${cli[@]}" ledger buy 601138 1000 20 --date 20240103 --market sh >/dev/null || true
"${cli[@]}" ledger analyze >/dev/null || true
# 隆基绿能's 10转4 with 2.5 yuan per 10 shares of 2021-06-23, for the adjusted view.
printf 'code,date,cash_per10,bonus_per10,transfer_per10,rights_per10,rights_price\nsh601012,20210623,2.5,0,4,0,0\n' \
  >"$work/events.csv"
"${cli[@]}" import-events "$work/events.csv" >/dev/null

Xvfb -displayfd 9 -screen 0 1920x1080x24 -nolisten tcp 9>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(tr -d '\n' <"$work/display")"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done

export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config"
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$out"
QT_QPA_PLATFORM=xcb build/hefeng --appdir "$data" --scale 1 --screenshots "$out"
ls -l "$out"
