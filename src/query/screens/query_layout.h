#pragma once

// Where everything of the query screen (数据分析查询) stands, in twips of its window (the order
// options and the list buttons in twips of their frames), with captions and font sizes.

#include <array>

#include "base/box.h"
#include "store/market.h"

namespace hf::queryLayout {

using hf::Box;

inline constexpr int kWindowWidth = 8640;
inline constexpr int kWindowHeight = 5760;
inline constexpr const char* kWindowTitle = "《禾丰》数据分析查询";

// The title in white over its dark red shadow, a little down and to the right.
inline constexpr Box kTitle{1200, 240, 6180, 600};  // Label1
inline constexpr int kShadowOffset = 30;
inline constexpr Box kTitleShadow{kTitle.x + kShadowOffset, kTitle.y + kShadowOffset, kTitle.width, kTitle.height};
inline constexpr const char* kTitleText = "禾丰数据分析查询";
inline constexpr double kTitlePoints = 26;  // bold
// A red rule under the title, two pixels wide.
inline constexpr int kRuleLeft = 240;
inline constexpr int kRuleRight = 8400;
inline constexpr int kRuleY = 960;
inline constexpr int kRulePixels = 2;

inline constexpr double kFramePoints = 10.5;  // the frames' captions, bold
inline constexpr double kButtonPoints = 12;   // buttons and order options, bold

// The order of the market lists: Option1 .. Option4 side by side in Frame4.
inline constexpr Box kOrderFrame{360, 1080, 7920, 600};
inline constexpr const char* kOrderCaptions[] = {"商品顺序", "涨跌率排列", "反转数排列", "量比排列"};
inline constexpr int kOrderOptionX = 360;
inline constexpr int kOrderOptionStep = 1920;
inline constexpr int kOrderOptionY = 150;
inline constexpr int kOrderOptionWidth = 1800;
inline constexpr int kOrderOptionHeight = 360;
constexpr Box orderOptionBox(int i) {
    return {kOrderOptionX + i * kOrderOptionStep, kOrderOptionY, kOrderOptionWidth, kOrderOptionHeight};
}

// Three frames side by side, each with one button per market, 沪 深 京 from the top.
struct MarketButton {
    int command;  // Command<command>
    const char* caption;
};
struct ListFrame {
    const char* name;
    const char* caption;
    int x;
    std::array<MarketButton, kMarketCount> perMarket;
};
inline constexpr int kListFrameY = 1860;
inline constexpr int kListFrameWidth = 2520;
inline constexpr int kListFrameHeight = 1980;
inline constexpr int kListButtonX = 300;
inline constexpr int kListButtonTop = 330;
inline constexpr int kListButtonStep = 540;
inline constexpr int kListButtonWidth = 1920;
inline constexpr int kListButtonHeight = 480;
inline constexpr ListFrame kMarketListFrame{
    "Frame1", "全部个股查询", 360, {{{4, "沪市股票查询"}, {5, "深市股票查询"}, {8, "京市股票查询"}}}};
inline constexpr ListFrame kSignalListFrame{
    "Frame2", "信号个股查询", 3060, {{{7, "沪市信号个股"}, {6, "深市信号个股"}, {9, "京市信号个股"}}}};
inline constexpr ListFrame kScreeningFrame{
    "Frame3", "自设条件选股", 5760, {{{1, "沪市股票"}, {2, "深市股票"}, {10, "京市股票"}}}};
inline constexpr ListFrame kListFrames[] = {kMarketListFrame, kSignalListFrame, kScreeningFrame};
constexpr Box boxOf(const ListFrame& f) { return {f.x, kListFrameY, kListFrameWidth, kListFrameHeight}; }
constexpr Box listButtonBox(int row) {
    return {kListButtonX, kListButtonTop + row * kListButtonStep, kListButtonWidth, kListButtonHeight};
}

// Under the frames: the wait notice while a list is built, then 自选股, 导出 and 退出分析查询.
inline constexpr Box kWait{360, 4020, 3000, 480};  // Label3
inline constexpr const char* kWaitText = "请稍候！";
inline constexpr double kWaitPoints = 18;  // bold
inline constexpr Box kWatch{3480, 4020, 1080, 600};
inline constexpr const char* kWatchName = "CommandWatch";
inline constexpr const char* kWatchCaption = "自选股";
inline constexpr Box kExport{4620, 4020, 1020, 600};
inline constexpr const char* kExportName = "CommandExport";
inline constexpr const char* kExportCaption = "导出";
inline constexpr Box kBack{5760, 4020, 2520, 600};
inline constexpr const char* kBackName = "Command3";
inline constexpr const char* kBackCaption = "退出分析查询";

// The jump list, over the frames while a code or initials are typed.
inline constexpr Box kJumpList{2520, 1080, 3600, 3600};

inline constexpr Box kFooter{360, 5040, 7920, 360};  // Label2
inline constexpr const char* kFooterText = "软件更新与使用说明请访问禾丰产品网站。";
inline constexpr double kFooterPoints = 10.5;

}  // namespace hf::queryLayout
