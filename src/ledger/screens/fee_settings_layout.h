#pragma once

// Where everything of the fee settings dialog stands, in twips of its window, with captions
// and fonts.

#include "base/box.h"

namespace hf::ledger::feeSettingsLayout {

using hf::Box;

inline constexpr int kWindowWidth = 6600;
inline constexpr int kWindowHeight = 3600;
inline constexpr const char* kWindowTitle = "费用设置";
inline constexpr double kPoints = 12;  // captions, boxes and buttons

inline constexpr Box kTitle{0, 120, 6600, 450};  // Label1
inline constexpr const char* kTitleText = "交易费用设置";
inline constexpr double kTitlePoints = 18;

// The two settings, one under the other: caption (Label<label>) and box (Text<text>); the
// caption stands a little lower than its box's top.
struct SettingRow {
    int label;
    const char* caption;
    int text;
    int y;
};
inline constexpr SettingRow kSettingRows[] = {{2, "佣金费率（%）", 1, 840}, {3, "每笔最低佣金（元）", 2, 1380}};
inline constexpr int kCaptionX = 600;
inline constexpr int kCaptionBelowTop = 30;
inline constexpr int kCaptionWidth = 2400;
inline constexpr int kCaptionHeight = 300;
inline constexpr int kBoxX = 3120;
inline constexpr int kBoxWidth = 2400;
inline constexpr int kBoxHeight = 360;

inline constexpr Box kNote{600, 1920, 5400, 300};  // Label4
inline constexpr const char* kNoteText = "印花税、过户费按交易日期适用的规定自动计算。";
inline constexpr double kNotePoints = 10.5;

// 保存 and 退出 side by side.
inline constexpr int kButtonY = 2640;
inline constexpr int kButtonWidth = 1200;
inline constexpr int kButtonHeight = 495;
inline constexpr Box kSave{1500, kButtonY, kButtonWidth, kButtonHeight};  // Command1
inline constexpr const char* kSaveCaption = "保存";
inline constexpr Box kExit{3900, kButtonY, kButtonWidth, kButtonHeight};  // Command2
inline constexpr const char* kExitCaption = "退出";

}  // namespace hf::ledger::feeSettingsLayout
