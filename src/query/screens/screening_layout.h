#pragma once

// Where everything of the screening screen (条件选股) stands, in twips of its window; the
// conditions' sentences in twips of their frames (the frames themselves are placed by
// formulaFrames() of the formula's control table). With captions and font sizes.

#include "base/box.h"
#include "query/formula_controls.h"

namespace hf::screeningLayout {

using hf::Box;

inline constexpr int kWindowWidth = 12000;
inline constexpr int kWindowHeight = 7200;
inline constexpr const char* kWindowTitle = "条件选股";

inline constexpr double kRowPoints = 9;    // the sentences, their captions and boxes
inline constexpr double kFramePoints = 9;  // the frames' captions, bold

inline constexpr Box kHeading{0, 90, 12000, 540};  // Label1
inline constexpr const char* kHeadingText = "自设条件选股";
inline constexpr double kHeadingPoints = 20;
// Two red rules across the window, two pixels wide: under the heading and above the hint.
inline constexpr int kRuleLeft = 120;
inline constexpr int kRuleRight = 11880;
inline constexpr int kHeadingRuleY = 680;
inline constexpr int kHintRuleY = 6540;
inline constexpr int kRulePixels = 2;

// A sentence: its controls stand left to right from where it starts, one row high; a label
// stands a little lower and shorter than the boxes beside it, a gap follows each check box,
// operand box and number box.
struct RowStart {
    int x, y;
};
inline constexpr int kRowHeight = 315;
inline constexpr int kLabelTopInset = 15;
inline constexpr int kLabelHeight = kRowHeight - 2 * kLabelTopInset;
inline constexpr int kGapAfterCheck = 60;
inline constexpr int kGapAfterCombo = 60;
inline constexpr int kGapAfterBox = 40;
inline constexpr int kPairWidth = 1560;  // two option buttons side by side
inline constexpr int kPairOptionWidth = kPairWidth / 2;
inline constexpr int kDayCountWidth = 480;

// 选择公式：[list]  公式名称 [name]  [删除公式]
inline constexpr RowStart kListRowAt{240, 780};
inline constexpr const char* kListCaption = "选择公式：";
inline constexpr int kListCaptionWidth = 1000;
inline constexpr Box kList{1260, kListRowAt.y, 3600, kRowHeight};  // Combo15
inline constexpr RowStart kNameRowAt{5160, kListRowAt.y};
inline constexpr const char* kNameCaption = "公式名称";
inline constexpr int kNameCaptionWidth = 900;
inline constexpr int kNameWidth = 3000;  // Text2
inline constexpr Box kDelete{10440, 750, 1320, 375};
inline constexpr const char* kDeleteName = "Command7";
inline constexpr const char* kDeleteCaption = "删除公式";
inline constexpr double kDeletePoints = 9;  // bold

// 条件选股 | 公式选股, at the right of the heading; the formula panel over the conditions.
inline constexpr Box kModeSwitch{9240, 240, 2640, kRowHeight};
inline constexpr int kModeOptionWidth = kModeSwitch.width / 2;
inline constexpr const char* kModeCaptions[] = {"条件选股", "公式选股"};  // Option2_0, Option2_1
inline constexpr Box kFormulaPanel{120, 750, 11760, 4560};

// Inside the frames. 反转数 or 量比 [连续|共有] [days] 天 [大于|小于] [number], alone in its frame.
inline constexpr RowStart kSingleLineAt{120, 180};
inline constexpr int kSingleCheckWidth = 900;
inline constexpr int kSingleDaysWidth = 360;
inline constexpr int kSingleNumberWidth = 560;

// A group's head: [连续|共有] [days] 天内，各自满足：
inline constexpr RowStart kGroupHeadAt{960, 300};
inline constexpr const char* kGroupHeadCaption = "天内，各自满足：";
inline constexpr int kGroupHeadCaptionWidth = 1700;

// 条件k [operand] [大于|小于] [operand], one line under the other below the group's head.
inline constexpr RowStart kComparisonFirstAt{120, 690};
inline constexpr int kComparisonStep = 330;
inline constexpr int kComparisonCheckWidth = 780;
inline constexpr int kComparisonComboWidth = 1200;

// 条件 [连续|共有] [days] 天
// [operand] 比 [operand] [大于|小于] [percentage] %
inline constexpr RowStart kRatioHeadAt{120, 300};
inline constexpr int kRatioCheckWidth = 780;
inline constexpr int kRatioDaysWidth = 240;
inline constexpr RowStart kRatioRowAt{120, 660};
inline constexpr int kRatioComboWidth = 1080;
inline constexpr int kRatioWordWidth = 240;  // 比
inline constexpr int kRatioNumberWidth = 560;
inline constexpr int kRatioPercentWidth = 200;

// ED值k [operand] [大于|小于] [number], one line under the other.
inline constexpr RowStart kEdValueFirstAt{120, 150};
inline constexpr int kEdValueStep = 360;
inline constexpr int kEdValueCheckWidth = 860;
inline constexpr int kEdValueComboWidth = 1080;
inline constexpr int kEdValueNumberWidth = 640;

// 在最近 [days] 天内寻找, in the window's frame.
inline constexpr RowStart kSearchRowAt{960, 180};
inline constexpr const char* kSearchBeforeCaption = "在最近";
inline constexpr int kSearchBeforeWidth = 720;
inline constexpr int kSearchDaysWidth = 600;  // Text3, the search window
inline constexpr const char* kSearchAfterCaption = "天内寻找";
inline constexpr int kSearchAfterWidth = 960;

// The two option buttons no condition uses, hidden below the window's bottom edge.
inline constexpr RowStart kSpareRowAt{240, 7000};

// 新增保存 编辑保存 开始选股 退出, side by side under the frames.
struct ButtonEntry {
    const char* name;
    const char* caption;
    int x;
};
inline constexpr int kButtonY = 5580;
inline constexpr int kButtonWidth = 1300;
inline constexpr int kButtonHeight = 480;
inline constexpr double kButtonPoints = 12;  // bold
inline constexpr ButtonEntry kAddButton{"Command1", "新增保存", 240};
inline constexpr ButtonEntry kOverwriteButton{"Command2", "编辑保存", 1680};
inline constexpr ButtonEntry kRunButton{"Command5", "开始选股", 3120};
inline constexpr ButtonEntry kExitButton{"Command6", "退出", 4560};
inline constexpr ButtonEntry kButtons[] = {kAddButton, kOverwriteButton, kRunButton, kExitButton};
constexpr Box boxOf(const ButtonEntry& b) { return {b.x, kButtonY, kButtonWidth, kButtonHeight}; }

// 信号公式：[formula names], below the buttons where no frame reaches.
inline constexpr RowStart kSignalRowAt{240, 6180};
inline constexpr const char* kSignalCaption = "信号公式：";
inline constexpr int kSignalCaptionWidth = 1000;
inline constexpr Box kSignal{1260, kSignalRowAt.y, 3600, kRowHeight};  // Combo24

// The hint under the bottom rule (Label2): what 开始选股 does in the mode shown.
inline constexpr Box kHint{240, 6660, 11520, 300};

}  // namespace hf::screeningLayout
