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
#include "chart/render/chart_layout.h"
#include "shell/render/palette.h"
#include "store/day_record.h"

namespace hf {

// The chart screen's fonts and the boxes of a panel cell, from its layout table.
namespace chart_layout {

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
