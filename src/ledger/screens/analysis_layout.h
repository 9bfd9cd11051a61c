#pragma once

// Where everything of the investment analysis screen stands, in twips of its window (the
// overview's boxes in twips of their frame), with its captions and font sizes.

#include "ledger/render/fund_chart_layout.h"

namespace hf::ledger::analysisLayout {

using hf::Box;

inline constexpr int kWindowWidth = 11600;
inline constexpr int kWindowHeight = 6780;
inline constexpr double kPoints = 12;         // captions, boxes and buttons
inline constexpr double kSmallPoints = 10.5;  // the profit row and the notes

inline constexpr Box kTitle{3600, 0, 4400, 420};
inline constexpr const char* kTitleText = "投资分析";
inline constexpr double kTitlePoints = 18;

inline constexpr Box kNavigator{360, 0, 2880, 360};
inline constexpr Box kGridCaption{120, 480, 11340, 330};
inline constexpr const char* kGridCaptionText = "股票账户一览表";
inline constexpr Box kGrid{120, 810, 11340, 2610};
inline constexpr double kGridPoints = 9.75;

// A caption (Label<label>) and the read-only box it names (Text<text>).
struct LabelledBox {
    int label;
    const char* caption;
    Box labelBox;
    int text;
    Box box;
};

// Under the grid: floating and realized profit, total assets and the period returns.
inline constexpr LabelledBox kProfitRow[] = {
    {15, "浮动盈亏:", {120, 3480, 1000, 300}, 6, {1120, 3450, 1300, 330}},
    {16, "已实现盈亏:", {2460, 3480, 1150, 300}, 7, {3610, 3450, 1300, 330}},
    {17, "总资产:", {4950, 3480, 800, 300}, 8, {5750, 3450, 1500, 330}},
    {18, "收益率:", {7290, 3480, 800, 300}, 9, {8090, 3450, 3370, 330}},
};
inline constexpr int kReturnsText = 9;  // holds a sentence; every other box of the rows an amount

// The overview frame and, inside it, the totals, a rule, and the current holding's row.
inline constexpr Box kOverview{120, 3840, 11340, 1500};
inline constexpr const char* kOverviewText = "总览表";
inline constexpr LabelledBox kTotalsRow[] = {
    {11, "投资总额:", {120, 330, 1100, 300}, 1, {1220, 300, 1500, 330}},
    {12, "市值总额:", {2880, 330, 1100, 300}, 2, {3980, 300, 1500, 330}},
    {13, "投资收益:", {5640, 330, 1100, 300}, 3, {6740, 300, 1300, 330}},
    {2, "资金余额：", {8200, 330, 1200, 300}, 4, {9400, 300, 1800, 330}},
};
inline constexpr Box kOverviewRule{120, 750, 11100, 0};  // Line1
inline constexpr int kOverviewRulePixels = 1;

// A label of the current holding's row: a fixed caption, or (caption empty) a value of the
// holding, in red when `red`.
struct HoldingLabel {
    int label;
    const char* caption;
    Box box;
    bool red;
};
inline constexpr HoldingLabel kHoldingRow[] = {
    {4, "", {120, 960, 900, 300}, false},         // code
    {5, "", {1020, 960, 1200, 300}, false},       // name
    {3, "收盘价", {2280, 960, 800, 300}, false},  //
    {6, "", {3080, 960, 1200, 300}, true},        // close
    {8, "成本价", {4400, 960, 800, 300}, false},  //
    {9, "", {5200, 960, 1200, 300}, true},        // cost price
    {7, "止损价", {6560, 960, 800, 300}, false},  //
};
inline constexpr int kStopLossText = 5;
inline constexpr Box kStopLoss{7360, 930, 1300, 330};
inline constexpr Box kSetButton{8880, 900, 1095, 400};  // Command1
inline constexpr const char* kSetCaption = "设置";
inline constexpr const char* kSetSavingCaption = "保存";  // while a stop-loss price is typed

// The buttons along the bottom (Command<command>).
struct Button {
    int command;
    const char* caption;
    Box box;
    bool bold;
};
inline constexpr Button kButtons[] = {
    {6, "导出表格", {120, 5460, 1500, 495}, false},
    {5, "分析数据", {1800, 5460, 1695, 495}, false},
    {2, "图形分析", {4950, 5460, 1695, 495}, true},
    {4, "退出分析", {8100, 5460, 1695, 495}, false},
};

// The two notes at the foot (Label<label>), in blue.
struct Note {
    int label;
    const char* text;
    Box box;
};
inline constexpr Note kNotes[] = {
    {10, "说明：“分析数据”应每天进行，在资金、股票变更后应进行分析计算，否则可能有误差。", {120, 6060, 11340, 300}},
    {14, "注：图形分析为参考功能，可能出现不可预见的问题。", {120, 6360, 11340, 300}},
};

}  // namespace hf::ledger::analysisLayout
