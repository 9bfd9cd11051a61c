#pragma once

// Where everything of the cash records screen stands, in twips of its window, with captions
// and fonts.

#include "ledger/render/fund_chart_layout.h"

namespace hf::ledger::cashLayout {

using hf::Box;

inline constexpr int kWindowWidth = 10200;
inline constexpr int kWindowHeight = 5790;
inline constexpr const char* kWindowTitle = "资金管理";
inline constexpr double kPoints = 12;  // captions, boxes and buttons

inline constexpr Box kTitle{3000, 60, 4200, 420};
inline constexpr const char* kTitleText = "资金管理";
inline constexpr double kTitlePoints = 18;
inline constexpr int kRuleY = 600;  // a red rule across the window under the title
inline constexpr int kRulePixels = 2;

inline constexpr Box kNavigator{600, 0, 2880, 360};
inline constexpr Box kGridCaption{240, 720, 6240, 330};
inline constexpr const char* kGridCaptionText = "资金存取一览表";
inline constexpr Box kGrid{240, 1050, 6240, 3510};
inline constexpr double kGridPoints = 10.5;
// The reconciliation line under the grid.
inline constexpr Box kReconcile{240, 4590, 9720, 240};
inline constexpr double kReconcilePoints = 9;

// The boxes right of the grid, one under the other: caption and box.
struct EntryRow {
    const char* label;
    const char* text;
    const char* caption;
};
inline constexpr EntryRow kEntryRows[] = {{"Label2", "Text2", "存取日期"},
                                          {"Label3", "Text3", "存取类型"},
                                          {"Label4", "Text4", "交易金额"},
                                          {"Label5", "Text1", "账目余额"}};
inline constexpr int kEntryTop = 1200;
inline constexpr int kEntryStep = 720;
inline constexpr int kEntryCaptionX = 6840;
inline constexpr int kEntryCaptionBelowTop = 30;
inline constexpr int kEntryCaptionWidth = 1200;
inline constexpr int kEntryCaptionHeight = 300;
inline constexpr int kEntryBoxX = 8040;
inline constexpr int kEntryBoxWidth = 1815;
inline constexpr int kEntryBoxHeight = 360;

// 存入 取出 保存 放弃 退出 as Command1 to Command5, side by side.
inline constexpr const char* kButtonCaptions[] = {"存入", "取出", "保存", "放弃", "退出"};
inline constexpr int kButtonX = 840;
inline constexpr int kButtonStep = 1800;
inline constexpr int kButtonY = 4800;
inline constexpr int kButtonWidth = 1095;
inline constexpr int kButtonHeight = 495;

}  // namespace hf::ledger::cashLayout
