#!/usr/bin/env bash
# Regenerates the pictures of every screen under docs/screens/ (or the folder given): a private
# Xvfb (1920×1080) with openbox, and the program walking through its screens (hefeng --screenshots)
# at display scale 1, so that the pictures match the designed twips one to one: first the main
# menu of a first start on an empty data directory, then every screen on a scratch data directory
# filled from the sample bars and a small ledger. Fails, naming them, when pictures of
# docs/screens were not made by this run. Expects a finished build (scripts/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

out=${1:-docs/screens}
source scripts/private-desktop.sh
mkdir -p "$out"
# Every picture this run makes is newer than this mark.
started="$work/started"
touch "$started"
sleep 0.01

export XDG_CONFIG_HOME="$work/config"
HEFENG_SCREENSHOT_TOUR=first-start QT_QPA_PLATFORM=xcb \
  build/hefeng --appdir "$work/empty" --scale 1 --screenshots "$out"

data="$work/data"
cli=(build/hefeng-cli --appdir "$data")
"${cli[@]}" init >/dev/null
"${cli[@]}" import tests/data/tdx-sample/vipdoc --names tests/data/tdx-sample/names.csv >/dev/null
# A Beijing stock for the 京市 lists: real bars of the sample under a Beijing code and name.
mkdir -p "$work/bj/vipdoc/bj/lday"
cp tests/data/tdx-sample/vipdoc/sh/lday/sh601138.day "$work/bj/vipdoc/bj/lday/bj430047.day"
printf 'code,name\nbj430047,诺思兰德\n' >"$work/bj/names.csv"
"${cli[@]}" import "$work/bj/vipdoc" --names "$work/bj/names.csv" >/dev/null
"${cli[@]}" ledger deposit 100000 --date 20240102 >/dev/null
"${cli[@]}" ledger buy 601138 1000 20 --date 20240103 --market sh >/dev/null || true
"${cli[@]}" ledger analyze >/dev/null || true
# 隆基绿能's 10转4 with 2.5 yuan per 10 shares of 2021-06-23, for the adjusted view.
printf 'code,date,cash_per10,bonus_per10,transfer_per10,rights_per10,rights_price\nsh601012,20210623,2.5,0,4,0,0\n' \
  >"$work/events.csv"
"${cli[@]}" import-events "$work/events.csv" >/dev/null
# Two formulas of the formula book for the chart: lines over the candles, and a MACD of one's own;
# a third, with parameters, for the screening screen's formula mode.
printf '短线:EMA(C,5);长线:EMA(C,30);\n' >"$work/lines.txt"
"${cli[@]}" formula add 双均线 --text "$work/lines.txt" >/dev/null
printf 'DIF:EMA(C,10)-EMA(C,30);DEA:EMA(DIF,7);\n' >"$work/macd.txt"
"${cli[@]}" formula add 我的MACD --text "$work/macd.txt" >/dev/null
printf 'CROSS(MA(C,N),MA(C,M)) AND V>K*MA(V,N)\n' >"$work/cross.txt"
"${cli[@]}" formula add 金叉放量 --text "$work/cross.txt" --params "N=5,1,60;M=20,2,250;K=2,1,10" >/dev/null

# The data append screen's 导入日线 is shown the sample's folder.
HEFENG_SCREENSHOT_FOLDER="$PWD/tests/data/tdx-sample" QT_QPA_PLATFORM=xcb \
  build/hefeng --appdir "$data" --scale 1 --screenshots "$out"
# After the tour (whose switches step through the book as it was): a MACD pasted as it
# circulates, its sticks by COLORSTICK, in the lower pane, and a formula's drawing statements over
# the candles, drawn by the command line's picture of the chart screen.
printf 'DIF:EMA(C,12)-EMA(C,26); DEA:EMA(DIF,9); MACD:(DIF-DEA)*2,COLORSTICK;\n' >"$work/colorstick.txt"
"${cli[@]}" formula add 彩柱MACD --text "$work/colorstick.txt" >/dev/null
printf "MA5:MA(C,5),COLORWHITE; MA10:MA(C,10),COLORYELLOW,DOTLINE;\nDRAWICON(CROSS(MA5,MA10),L,1); \
DRAWICON(CROSS(MA10,MA5),H,2);\nDRAWTEXT(CROSS(MA5,MA10),L*0.97,'金叉'),COLORMAGENTA;\n" >"$work/marks.txt"
"${cli[@]}" formula add 金叉标记 --text "$work/marks.txt" >/dev/null
"${cli[@]}" chart sh 600519 --png "$out/frmfx-formula-drawing.png" --pane-formula 彩柱MACD --lines-formula 金叉标记 >/dev/null
ls -l "$out"

# A picture of docs/screens that no step makes would go stale unseen.
stale=()
for picture in docs/screens/*.png; do
  [ "$out/${picture##*/}" -nt "$started" ] || stale+=("${picture##*/}")
done
if [ ${#stale[@]} -gt 0 ]; then
  echo "screenshots.sh: not made by this run: ${stale[*]}" >&2
  exit 1
fi
