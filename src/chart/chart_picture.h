#pragma once

#include <QFont>
#include <QImage>
#include <QString>
#include <cstdint>
#include <span>

#include "chart/day_panel.h"
#include "shell/palette.h"
#include "store/day_record.h"

namespace hf {

// Layout of the chart screen in twips, shared by the screen's widgets and the exported picture.
namespace chart_layout {

inline constexpr double kScreenWidth = 11865;
inline constexpr double kScreenHeight = 8115;
inline constexpr std::uint32_t kScreenBackground = palette::kChartPeach;
inline constexpr double kAreaX = 0;
inline constexpr double kAreaY = 2040;
inline const QString kTitle = QStringLiteral("《禾丰》股市盘后技术分析系统    3.0版");
inline constexpr double kTitleX = 2520, kTitleY = 0;
// The name stands clear above the red rule at y = 480 (its box ends at 450), whatever the face.
inline constexpr double kNameX = 0, kNameY = 150;
inline constexpr std::uint32_t kValueColour = palette::kBlack;

// One value label of the day panel (Label5(index)) with its caption (Label1(index)).
struct PanelCell {
    int index;
    const char* caption;
    double captionX;
    double valueX;
    double y;
    double valueWidth;
    double points;
    bool bold;
    std::uint32_t captionColour;
};
std::span<const PanelCell> panelCells();

// Red rules framing the panel: (x1, y1) - (x2, y2).
struct Rule {
    double x1, y1, x2, y2;
};
std::span<const Rule> panelRules();

// The four picture buttons of the bottom row (495 × 375 twips): earlier and later window,
// previous and next stock.
struct PictureButton {
    const char* name;
    double x, y;
    Qt::ArrowType arrow;
    const char* toolTip;
};
std::span<const PictureButton> pictureButtons();

QFont titleFont();
QFont nameFont();
QFont cellFont(const PanelCell& cell);
double cellHeight(const PanelCell& cell);

}  // namespace chart_layout

// What the chart screen shows, for a picture of the whole screen.
struct ChartScreenContent {
    QString name;  // Label3
    QString code;  // the code box
    PanelTexts texts = designPanelTexts();
    std::span<const StockDayRecord> days;
    bool screeningSide = false;
};

// The chart screen as a picture: title, name, day panel, chart area and the bottom row, drawn
// with the same layout and chart painter as the screen.
QImage renderChartScreen(const ChartScreenContent& content, double devicePixelRatio = 1.0);

}  // namespace hf
