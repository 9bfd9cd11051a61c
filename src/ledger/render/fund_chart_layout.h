#pragma once

// Where everything of the fund trend chart stands, in twips of its window: read by the screen
// to place its widgets and by the picture to draw the same screen without a display.

#include "base/box.h"
#include "shell/render/palette.h"

namespace hf::ledger::fundChartLayout {

inline constexpr int kWindowWidth = 11400;
inline constexpr int kWindowHeight = 6400;

inline constexpr Box kTitle{360, 60, 10300, 400};
inline constexpr const char* kTitleText = "资 金 走 势 图";
inline constexpr double kTitlePoints = 15;

inline constexpr Box kSurface{360, 480, 10300, 4600};
// The amount scale's labels on the surface (twips of the surface): left edge, width, the gap
// that keeps a label above its rule (or below it, for the top one), text height.
inline constexpr int kScaleLabelX = 20;
inline constexpr int kScaleLabelWidth = 1600;
inline constexpr int kScaleLabelGap = 10;
// The dotted grid: a 10-twip dash every 20 twips down each point's column.
inline constexpr int kGridDashStep = 20;
inline constexpr int kGridDashLength = 10;
inline constexpr int kScaleLabelHeight = 180;
// The labels' face size (their height is set in twips above).
inline constexpr double kScaleLabelPoints = 9;
// The curves' pen, in pixels.
inline constexpr int kCurvePixels = 2;

inline constexpr double kLabelPoints = 10.5;
inline constexpr Box kStartDate{360, 5130, 1500, 300};
inline constexpr Box kEndDate{10080, 5130, 1200, 300};

struct LegendEntry {
    int line;   // Line<n>
    int label;  // Label<n>
    const char* caption;
    palette::Colour colour;
    int y;
};
inline constexpr LegendEntry kLegend[] = {{1, 2, "总资金", palette::kRed, 5460},
                                          {2, 3, "股票市值", palette::kGold, 5700},
                                          {3, 4, "账户现金", palette::kBlue, 5940}};
inline constexpr int kLegendLineFrom = 8400;
inline constexpr int kLegendLineTo = 9000;
inline constexpr int kLegendLineBelowTop = 120;  // the line runs through the label's middle
inline constexpr int kLegendLinePixels = 2;
inline constexpr int kLegendLabelX = 9120;
inline constexpr int kLegendLabelWidth = 1500;
inline constexpr int kLegendLabelHeight = 240;

inline constexpr Box kNotice{360, 5460, 6000, 600};
inline constexpr const char* kNoticeText = "注：资金走势图为参考功能，可能出现不可预见的问题。";
inline constexpr double kNoticePoints = 9;

inline constexpr Box kBack{6600, 5640, 1215, 495};
inline constexpr const char* kBackCaption = "返   回";
inline constexpr double kBackPoints = 12;

}  // namespace hf::ledger::fundChartLayout
