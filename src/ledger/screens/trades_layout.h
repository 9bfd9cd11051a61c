#pragma once

// Where everything of the trade records screen stands, in twips of its window (the market
// choice's and the action row's controls in twips of their frames), with captions and fonts.

#include "ledger/render/fund_chart_layout.h"

namespace hf::ledger::tradesLayout {

using hf::Box;

inline constexpr int kWindowWidth = 10700;
inline constexpr int kWindowHeight = 5790;
inline constexpr const char* kWindowTitle = "交易记录";
inline constexpr double kPoints = 12;  // captions, boxes and buttons

inline constexpr Box kTitle{2400, 60, 5900, 495};
inline constexpr const char* kTitleText = "证券交易记录单";
inline constexpr double kTitlePoints = 21.75;
// Two red rules across the window: under the title and above the buttons.
inline constexpr int kRuleYs[] = {600, 4560};
inline constexpr int kRulePixels = 2;

inline constexpr Box kNavigator{0, 0, 2880, 360};
inline constexpr Box kGrid{0, 840, 7695, 3375};
inline constexpr double kGridPoints = 10.5;

// The entry boxes right of the grid, one under the other: caption (Label2_<label>, or Label3
// for the type) and box (Text<text>).
struct EntryRow {
    int text;
    const char* label;
    const char* caption;
};
inline constexpr EntryRow kEntryRows[] = {
    {1, "Label2_0", "交易日期"}, {2, "Label2_2", "证券代码"}, {7, "Label2_9", "股票名称"}, {3, "Label2_3", "交易数量"},
    {4, "Label2_4", "交易单价"}, {5, "Label2_5", "其它费用"}, {6, "Label2_6", "交易总额"}, {8, "Label3", "交易类型"}};
inline constexpr int kEntryTop = 840;
inline constexpr int kEntryStep = 420;
inline constexpr int kEntryCaptionX = 7800;
inline constexpr int kEntryCaptionBelowTop = 30;
inline constexpr int kEntryCaptionWidth = 1200;
inline constexpr int kEntryCaptionHeight = 300;
inline constexpr int kEntryBoxX = 9000;
inline constexpr int kEntryBoxWidth = 1215;
inline constexpr int kEntryBoxHeight = 360;

// 买入 卖出 保存 放弃 退出 as Command1 to Command5, side by side; then 送配分红 (Command7).
inline constexpr const char* kButtonCaptions[] = {"买入", "卖出", "保存", "放弃", "退出"};
inline constexpr int kButtonX = 1200;
inline constexpr int kButtonStep = 1590;
inline constexpr int kButtonY = 4680;
inline constexpr int kButtonWidth = 1095;
inline constexpr int kButtonHeight = 495;
inline constexpr Box kActionButton{9150, kButtonY, 1335, kButtonHeight};
inline constexpr const char* kActionCaption = "送配分红";

// The row of action kinds under the grid (Frame2, Option3 to Option5).
inline constexpr Box kActionFrame{0, 4215, 7695, 330};
inline constexpr int kActionOptionX = 240;
inline constexpr int kActionOptionStep = 1800;
inline constexpr Box kActionOption{0, 15, 1700, 300};  // x: kActionOptionX + kActionOptionStep × i

// The market choice of a code of both markets (Frame1).
inline constexpr Box kMarketFrame{3360, 1920, 3855, 1695};
inline constexpr Box kMarketQuestion{240, 120, 3400, 300};  // Label4
inline constexpr const char* kMarketQuestionText = "请选择下列股票";
inline constexpr Box kShanghaiOption{360, 540, 1600, 360};   // Option1
inline constexpr Box kShenzhenOption{2040, 540, 1600, 360};  // Option2
inline constexpr Box kConfirm{1320, 1080, 1215, 420};        // Command6
inline constexpr const char* kConfirmCaption = "确  认";

// The jump lists: under the code box during an entry, over the grid outside one.
inline constexpr Box kCodeJump{6615, 1620, 3600, 2400};
inline constexpr Box kChartJump{2040, 1080, 3600, 3000};

}  // namespace hf::ledger::tradesLayout
