#pragma once

#include <QImage>
#include <QPainter>

#include "ledger/ledger.h"
#include "ledger/render/fund_chart_layout.h"

namespace hf::ledger {

// The fund trend surface is 10300 × 4600 twips.
inline constexpr int kFundSurfaceWidth = fundChartLayout::kSurface.width;
inline constexpr int kFundSurfaceHeight = fundChartLayout::kSurface.height;

// Draws the dotted grid, the amount scale and the cash, total and stock value lines (in that
// order, the points that hold a row only) onto a painter whose coordinates are twips of the
// surface, over its light grey background.
void drawFundSurface(QPainter& painter, const FundChartData& data);

// The surface alone at the given twips per pixel (15 = screen size).
QImage renderFundSurface(const FundChartData& data, double twipsPerPixel);

// The chart as the screen shows it without its return button: title, surface, the two dates,
// the legend and the notice, for export without a display.
QImage renderFundChartPicture(const FundChartData& data);

}  // namespace hf::ledger
