#pragma once

// Where everything of the chart screen stands, in twips of its window: read by the screen to place
// its widgets, by the picture to draw the same screen without a display, and by the chart
// painter for the zones of the chart area.

#include <QString>  // also Qt::ArrowType
#include <span>

#include "base/box.h"
#include "shell/render/palette.h"

namespace hf {

// The horizontal zones of the chart area in twips of the area. Without a lower pane they are the
// classic ones (prices 0 to 2860, volume bars on 4060 at most 1130 high); with a pane the price
// and volume zones shrink to make room for it above the marker strip.
struct ChartZones {
    double priceBottom;
    double grid1, grid2;  // dash-dot-dot grid lines in the price zone
    double priceBorder;   // price / volume border
    double volumeBase;
    double volumeHeight;
    double volumeBorder;                     // volume / pane (or marker) border
    double paneTop, paneBottom, paneBorder;  // the lower pane, when there is one
};

namespace chart_layout {

inline constexpr int kScreenWidth = 11865;
inline constexpr int kScreenHeight = 8115;
inline constexpr palette::Colour kScreenBackground = palette::kChartPeach;
inline const QString kTitle = QStringLiteral("《禾丰》股市盘后技术分析系统    3.0版");
inline constexpr Box kTitleBox{2520, 0, 9000, 420};
inline constexpr double kTitlePoints = 18;
inline constexpr palette::Colour kTitleColour = palette::kRed;
// The name stands clear above the red rule at y = 480 (its box ends at 450), whatever the face.
inline constexpr Box kNameBox{0, 150, 2400, 300};
inline constexpr double kNamePoints = 12;
inline constexpr palette::Colour kNameColour = palette::kDarkRed;
inline constexpr palette::Colour kValueColour = palette::kBlack;

// One value label of the day panel (Label5(index)) with its caption (Label1(index)).
struct PanelCell {
    int index;
    const char* caption;
    int captionX;
    int valueX;
    int y;
    int valueWidth;
    double points;
    bool bold;
    palette::Colour captionColour;
};
// The cells' fonts: the upper block and the day row, and the bottom row's larger one.
inline constexpr double kCellPoints = 10.5;
inline constexpr double kLargeCellPoints = 12;
// A cell's height: taller for the bottom row's larger font.
inline constexpr int kCellHeight = 255;
inline constexpr int kLargeCellHeight = 300;
inline constexpr palette::Colour kCaptionColour = palette::kDarkRed;
inline constexpr palette::Colour kBottomCaptionColour = palette::kRed;

inline constexpr PanelCell kCells[] = {
    // Upper block: three rows of six columns.
    {6, "参考价", 120, 840, 720, 1020, kCellPoints, true, kCaptionColour},
    {9, "高价3", 2160, 2760, 720, 1140, kCellPoints, true, kCaptionColour},
    {12, "高价6", 3960, 4560, 720, 1140, kCellPoints, true, kCaptionColour},
    {15, "高价10", 5760, 6480, 720, 1260, kCellPoints, true, kCaptionColour},
    {18, "高价20", 7800, 8520, 720, 1260, kCellPoints, true, kCaptionColour},
    {21, "高价30", 9840, 10560, 720, 1260, kCellPoints, true, kCaptionColour},
    {7, "涨跌率", 120, 840, 1080, 1020, kCellPoints, true, kCaptionColour},
    {10, "焦点3", 2160, 2760, 1080, 1140, kCellPoints, true, kCaptionColour},
    {13, "焦点6", 3960, 4560, 1080, 1140, kCellPoints, true, kCaptionColour},
    {16, "焦点10", 5760, 6480, 1080, 1260, kCellPoints, true, kCaptionColour},
    {19, "焦点20", 7800, 8520, 1080, 1260, kCellPoints, true, kCaptionColour},
    {22, "焦点30", 9840, 10560, 1080, 1260, kCellPoints, true, kCaptionColour},
    {8, "反转数", 120, 840, 1440, 1020, kCellPoints, true, kCaptionColour},
    {11, "低价3", 2160, 2760, 1440, 1140, kCellPoints, true, kCaptionColour},
    {14, "低价6", 3960, 4560, 1440, 1140, kCellPoints, true, kCaptionColour},
    {17, "低价10", 5760, 6480, 1440, 1260, kCellPoints, true, kCaptionColour},
    {20, "低价20", 7800, 8520, 1440, 1260, kCellPoints, true, kCaptionColour},
    {23, "低价30", 9840, 10560, 1440, 1260, kCellPoints, true, kCaptionColour},
    // Day row.
    {0, "日期", 60, 600, 1725, 1000, kCellPoints, false, kCaptionColour},
    {1, "开盘", 1620, 2160, 1725, 1120, kCellPoints, false, kCaptionColour},
    {2, "最高", 3300, 3840, 1725, 1060, kCellPoints, false, kCaptionColour},
    {3, "最低", 4920, 5400, 1725, 1060, kCellPoints, false, kCaptionColour},
    {4, "收盘", 6480, 6960, 1725, 1060, kCellPoints, false, kCaptionColour},
    {30, "均价", 8040, 8520, 1725, 1180, kCellPoints, false, kCaptionColour},
    {5, "成交量", 9720, 10440, 1725, 1400, kCellPoints, false, kCaptionColour},
    // Bottom row.
    {24, "ED3", 840, 1560, 6750, 930, kLargeCellPoints, false, kBottomCaptionColour},
    {25, "ED6", 2505, 3240, 6750, 940, kLargeCellPoints, false, kBottomCaptionColour},
    {26, "ED10", 4200, 5040, 6750, 990, kLargeCellPoints, false, kBottomCaptionColour},
    {27, "ED20", 6045, 6840, 6750, 1060, kLargeCellPoints, false, kBottomCaptionColour},
    {28, "ED30", 7920, 8760, 6750, 830, kLargeCellPoints, false, kBottomCaptionColour},
    {29, "量比：", 9600, 10200, 6750, 830, kLargeCellPoints, false, kBottomCaptionColour},
};
inline std::span<const PanelCell> panelCells() { return kCells; }

// Red rules framing the panel: (x1, y1) - (x2, y2).
struct Rule {
    int x1, y1, x2, y2;
};
inline constexpr Rule kRules[] = {
    {0, 0, kScreenWidth, 0},       {0, 480, kScreenWidth, 480},   {0, 1680, kScreenWidth, 1680},
    {0, 1930, kScreenWidth, 1930}, {0, 7080, kScreenWidth, 7080}, {1920, 480, 1920, 1680},
};
inline std::span<const Rule> panelRules() { return kRules; }
inline constexpr palette::Colour kRuleColour = palette::kRed;
inline constexpr int kRulePixels = 1;

// The four picture buttons of the bottom row: earlier and later window, previous and next stock.
struct PictureButton {
    const char* name;
    Box box;
    Qt::ArrowType arrow;
    const char* toolTip;
};
inline constexpr PictureButton kButtons[] = {
    {"Command5", {0, 6720, 495, 375}, Qt::LeftArrow, ""},
    {"Command6", {11040, 6720, 495, 375}, Qt::RightArrow, ""},
    {"Command4", {7920, 7200, 495, 375}, Qt::UpArrow, "前一股票"},
    {"Command3", {9600, 7200, 495, 375}, Qt::DownArrow, "下一股票"},
};
inline std::span<const PictureButton> pictureButtons() { return kButtons; }
// How the picture draws them: a raised face with a triangle whose half size is the face's
// height divided by kArrowSizeDivisor.
inline constexpr palette::Colour kArrowFaceColour = palette::kLightGrey;
inline constexpr palette::Colour kArrowEdgeColour = palette::kGrey;
inline constexpr palette::Colour kArrowColour = palette::kArrowNavy;
inline constexpr double kArrowSizeDivisor = 4.0;

// The code box Text1, the exit box Label4 "退出" and the status line that reports a code not
// found and the watch-list changes.
inline constexpr Box kCodeBox{8390, 7200, 1215, 375};
// The code's text inside its box: the room an edit box leaves at its left and right.
inline constexpr int kCodeTextLeft = 30;
inline constexpr int kCodeTextRight = 5;
// The jump list stands above the code box and reaches left of it.
inline constexpr Box kJumpBox{kCodeBox.x - 1500, kCodeBox.y - 3060, 3600, 3000};
inline constexpr Box kExitBox{10680, 7200, 840, 420};
inline constexpr const char* kExitCaption = "退出";
inline constexpr Box kStatusBox{4800, 7200, 3060, 375};
inline constexpr palette::Colour kCodeBoxColour = palette::kWhite;
inline constexpr palette::Colour kCodeColour = palette::kBlack;
inline constexpr palette::Colour kExitColour = palette::kPink;
inline constexpr palette::Colour kExitTextColour = palette::kBlack;
inline constexpr palette::Colour kStatusColour = palette::kRed;
inline constexpr double kCodePoints = 14.25;
inline constexpr double kExitPoints = 18;
inline constexpr double kStatusPoints = 12;
// The panel's notice on a suspected ex-rights day, right of the title.
inline constexpr Box kNoticeBox{9240, 90, 2580, 330};
inline constexpr palette::Colour kNoticeColour = palette::kRed;

// The switches of the bottom row, left of the status line.
enum class ChartTool { LowerPane, PriceLines, Adjusted, Watch, SavePicture, Period };
struct ToolButton {
    ChartTool tool;
    const char* name;
    const char* caption;
    const char* toolTip;
    Box box;
};
inline constexpr ToolButton kTools[] = {
    {ChartTool::LowerPane, "CommandPane", "副图", "副图指标 MACD/KDJ/RSI（F5）", {120, 7200, 720, 375}},
    {ChartTool::PriceLines, "CommandLines", "主图", "主图指标 焦点线/均线/布林线（F6）", {900, 7200, 720, 375}},
    {ChartTool::Adjusted, "CommandAdjusted", "复权", "前复权/不复权（F7）", {1680, 7200, 720, 375}},
    {ChartTool::Watch, "CommandWatch", "自选", "加入或删除自选股（Insert/Delete）", {2460, 7200, 720, 375}},
    {ChartTool::SavePicture, "CommandSave", "存图", "保存图形为PNG文件（F8）", {3240, 7200, 720, 375}},
    {ChartTool::Period, "CommandPeriod", "日线", "日线/周线/月线（F9）", {4020, 7200, 720, 375}},
};
inline std::span<const ToolButton> toolButtons() { return kTools; }
inline constexpr double kToolPoints = 10.5;
// How the picture draws the switches: a flat face, darker while held down (the 复权 switch).
inline constexpr palette::Colour kToolFaceColour = palette::kLightGrey;
inline constexpr palette::Colour kToolPressedColour = palette::kPressedGrey;
inline constexpr palette::Colour kToolEdgeColour = palette::kGrey;
inline constexpr palette::Colour kToolTextColour = palette::kBlack;

// The chart area (Picture1) on the screen; everything below is in twips of the area itself.
inline constexpr Box kArea{0, 2040, 11500, 4700};
inline constexpr int kChartWidth = kArea.width;
inline constexpr int kChartHeight = kArea.height;

// The zones without and with a lower pane.
inline constexpr ChartZones kZonesWithoutPane{.priceBottom = 2860,
                                              .grid1 = 1080,
                                              .grid2 = 2160,
                                              .priceBorder = 2880,
                                              .volumeBase = 4060,
                                              .volumeHeight = 1130,
                                              .volumeBorder = 4080,
                                              .paneTop = 0,
                                              .paneBottom = 0,
                                              .paneBorder = 0};
inline constexpr ChartZones kZonesWithPane{.priceBottom = 2140,
                                           .grid1 = 720,
                                           .grid2 = 1440,
                                           .priceBorder = 2160,
                                           .volumeBase = 3040,
                                           .volumeHeight = 840,
                                           .volumeBorder = 3060,
                                           .paneTop = 3080,
                                           .paneBottom = 4100,
                                           .paneBorder = 4120};
// The lower pane's scale leaves these margins at its top and bottom.
inline constexpr int kPaneTopMargin = 60;
inline constexpr int kPaneBottomMargin = 20;
// The dash-dot-dot grid lines reach a little beyond the borders, which end at the area's width.
inline constexpr double kGridLineEnd = 11520;

// The small texts of the area (a zone's title, the cursor's price, a formula's DRAWTEXT): their
// height, never below a legible number of pixels.
inline constexpr int kTextHeight = 180;
inline constexpr int kTextMinPixels = 8;
// A zone's title (the formula's or indicator's name and values) starts this far in from the left.
inline constexpr int kZoneTitleX = 40;
// A DRAWTEXT runs to the right without a limit of its own; the area's edge cuts it off.
inline constexpr int kDrawTextWidth = 100000;

// The crosshair's price box at the right end of its line: its width, half its height, and the gap
// it leaves to the area's right edge.
inline constexpr int kCursorPriceWidth = 900;
inline constexpr int kCursorPriceHalfHeight = 120;
inline constexpr int kCursorPriceRightGap = 15;

// The size of a drawing of a formula on the chart: a DRAWICON arrow's height (its head half of it)
// and half its width, the dot of other icons and of POINTDOT, the ring of CIRCLEDOT.
inline constexpr double kIconHeight = 150;
inline constexpr double kIconHalfWidth = 60;
inline constexpr double kIconDot = 90;
inline constexpr double kPointDot = 45;
inline constexpr double kCircleDot = 90;

// The mark above a suspected ex-rights day's high: its height and its gap to the high.
inline constexpr double kSuspectedMarkHeight = 90;
inline constexpr double kSuspectedMarkGap = 60;
// The first place of the day cursor, which runs from the top of the area to the bottom of the
// marker strip.
inline constexpr double kDayCursorStart = 2520;
// The marker strip below the volume bars: a day's screening mark or signal fills it; the signal
// flag its lower part, the screening side's mark its upper part.
inline constexpr double kMarkerTop = 4200;
inline constexpr double kMarkerBottom = 4680;
inline constexpr double kSignalFlagTop = 4400;
inline constexpr double kScreenMarkBottom = 4380;

}  // namespace chart_layout
}  // namespace hf
