#pragma once

// Where everything of the 回测 screen stands, in twips of its window: read by the screen to place
// its widgets and by the picture to draw the curves' surface the same size without a display.

#include "base/box.h"
#include "shell/render/palette.h"

namespace hf::backtestLayout {

inline constexpr int kWindowWidth = 12000;
inline constexpr int kWindowHeight = 8700;

inline constexpr Box kTitle{0, 90, 12000, 540};
inline constexpr const char* kTitleText = "公式回测";
inline constexpr double kTitlePoints = 20;
// A dark red rule under the title, clear of the window's edges.
inline constexpr int kRuleY = 680;
inline constexpr int kRuleLeft = 120;
inline constexpr int kRuleRight = kWindowWidth - 120;
inline constexpr int kRulePixels = 2;

inline constexpr double kRowPoints = 9;
inline constexpr Box kFormulaCaption{240, 795, 720, 285};
inline constexpr Box kFormulaText{960, 795, 10800, 285};  // Label2: the formula, one line

inline constexpr Box kMarketCaption{240, 1245, 600, 285};
inline constexpr Box kMarket{840, 1230, 1200, 315};  // Combo1: 沪深京, 沪市, 深市, 京市
inline constexpr Box kFromCaption{2220, 1245, 300, 285};
inline constexpr Box kFrom{2520, 1230, 1200, 315};  // Text1
inline constexpr Box kToCaption{3840, 1245, 300, 285};
inline constexpr Box kTo{4140, 1230, 1200, 315};  // Text2
inline constexpr Box kHoldCaption{5520, 1245, 900, 285};
inline constexpr Box kHolds{6420, 1230, 1800, 315};  // Text3: 1,5,10,20
inline constexpr Box kRun{8520, 1200, 1500, 375};    // Command1: 开始回测 / 停止回测
inline constexpr Box kBack{10260, 1200, 1500, 375};  // Command2: 返回
inline constexpr double kButtonPoints = 10.5;

inline constexpr Box kStatus{240, 1680, 11520, 285};  // Label3: progress, counts, refusals
inline constexpr Box kTable{240, 2040, 11520, 2040};  // Grid1: one row per hold period
inline constexpr int kTableRowHeight = 285;

inline constexpr Box kCurveCaption{240, 4215, 1200, 285};
inline constexpr Box kCurveHold{1440, 4200, 900, 315};  // Combo2: the hold period drawn
inline constexpr Box kCurveNote{2460, 4215, 9300, 285};
inline constexpr const char* kCurveNoteText = "天：每日信号（红）与全市场（蓝）平均收益的逐日累计，%";

inline constexpr Box kSurface{240, 4620, 11520, 3840};  // Picture1

// The surface, in twips of itself: the plot area and where the scale and dates stand.
inline constexpr int kPlotLeft = 900;
inline constexpr int kPlotRight = kSurface.width - 240;
inline constexpr int kPlotTop = 240;
inline constexpr int kPlotBottom = kSurface.height - 420;
inline constexpr int kScaleTicks = 5;
inline constexpr int kLabelHeight = 200;
// The labels' face size (their height is set in twips above).
inline constexpr double kLabelPoints = 9;
// The curves' pen (and the legend's lines), in pixels.
inline constexpr int kCurvePixels = 2;
// The scale's labels end this far left of the plot.
inline constexpr int kScaleLabelGap = 60;
// The legend: its first entry's offset from the plot's left edge and the top (x, y), one entry's
// width; in each entry the line, then the caption.
inline constexpr Box kLegend{120, 20, 1200, kLabelHeight};
inline constexpr int kLegendLineLength = 360;
inline constexpr int kLegendTextInset = 420;
inline constexpr int kLegendTextWidth = 600;
// The first and last dates below the plot, at its two ends.
inline constexpr int kDateGap = 120;
inline constexpr int kDateWidth = 2000;
inline constexpr palette::Colour kSurfaceColour = palette::kWhite;
inline constexpr palette::Colour kHitsColour = palette::kRed;
inline constexpr palette::Colour kMarketColour = palette::kBlue;
inline constexpr palette::Colour kGridColour = palette::kSilver;
inline constexpr palette::Colour kZeroColour = palette::kGrey;

}  // namespace hf::backtestLayout
