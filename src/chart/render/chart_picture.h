#pragma once

#include <QFont>
#include <QImage>
#include <QString>
#include <cstdint>
#include <optional>
#include <span>

#include "base/box.h"
#include "chart/chart_view_model.h"
#include "chart/day_panel.h"
#include "chart/period_bars.h"
#include "shell/render/palette.h"
#include "store/day_record.h"

namespace hf {

// Layout of the chart screen in twips, shared by the screen's widgets and the exported picture.
namespace chart_layout {

inline constexpr double kScreenWidth = 11865;
inline constexpr double kScreenHeight = 8115;
inline constexpr palette::Colour kScreenBackground = palette::kChartPeach;
inline constexpr double kAreaX = 0;
inline constexpr double kAreaY = 2040;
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
std::span<const PanelCell> panelCells();
// A cell's height: taller for the bottom row's larger font.
inline constexpr double kLargeCellPoints = 12;
inline constexpr int kCellHeight = 255;
inline constexpr int kLargeCellHeight = 300;

// Red rules framing the panel: (x1, y1) - (x2, y2).
struct Rule {
    double x1, y1, x2, y2;
};
std::span<const Rule> panelRules();
inline constexpr palette::Colour kRuleColour = palette::kRed;
inline constexpr int kRuleWidthPx = 1;

// The four picture buttons of the bottom row: earlier and later window, previous and next stock.
struct PictureButton {
    const char* name;
    Box box;
    Qt::ArrowType arrow;
    const char* toolTip;
};
std::span<const PictureButton> pictureButtons();
// How the picture draws them: a raised face with a triangle.
inline constexpr palette::Colour kArrowFaceColour = palette::kLightGrey;
inline constexpr palette::Colour kArrowEdgeColour = palette::kGrey;
inline constexpr palette::Colour kArrowColour = palette::kArrowNavy;

// The code box Text1, the exit box Label4 "退出" and the status line that reports a code not
// found and the watch-list changes.
inline constexpr Box kCodeBox{8390, 7200, 1215, 375};
// The code's text inside its box: the room an edit box leaves at its left and right.
inline constexpr int kCodeTextLeft = 30;
inline constexpr int kCodeTextRight = 5;
// The jump list stands above the code box and reaches left of it.
inline constexpr Box kJumpBox{kCodeBox.x - 1500, kCodeBox.y - 3060, 3600, 3000};
inline constexpr Box kExitBox{10680, 7200, 840, 420};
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
std::span<const ToolButton> toolButtons();
inline constexpr double kToolPoints = 10.5;
// How the picture draws the switches: a flat face, darker while held down (the 复权 switch).
inline constexpr palette::Colour kToolFaceColour = palette::kLightGrey;
inline constexpr palette::Colour kToolPressedColour = palette::kPressedGrey;
inline constexpr palette::Colour kToolEdgeColour = palette::kGrey;
inline constexpr palette::Colour kToolTextColour = palette::kBlack;

QFont titleFont();
QFont nameFont();
QFont codeFont();
QFont exitFont();
QFont toolFont();
QFont statusFont();
QFont cellFont(const PanelCell& cell);
int cellHeight(const PanelCell& cell);
// A cell's caption runs up to its value.
Box captionBox(const PanelCell& cell);
Box valueBox(const PanelCell& cell);

}  // namespace chart_layout

// What the chart screen shows, for a picture of the whole screen.
struct ChartScreenContent {
    QString name;  // Label3
    QString code;  // the code box
    PanelTexts texts = designPanelTexts();
    std::span<const StockDayRecord> days;
    bool screeningSide = false;
    // The chart beyond the classic view: width, options and indicator values (days and
    // screeningSide above are used when frame.days is empty).
    std::optional<ChartFrame> frame;
    bool adjusted = false;                  // the 复权 switch shown pressed
    ChartPeriod period = ChartPeriod::Day;  // the period switch's caption
    QString status;
    QString notice;  // dayPanelNotice of the selected day
};

// The chart screen as a picture: title, name, day panel, chart area and the bottom row, drawn
// with the same layout and chart painter as the screen.
QImage renderChartScreen(const ChartScreenContent& content, double devicePixelRatio = 1.0);

}  // namespace hf
