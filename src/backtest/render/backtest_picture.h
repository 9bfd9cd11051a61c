#pragma once

#include <QImage>
#include <QPainter>
#include <QPointF>

#include "backtest/backtest_figures.h"
#include "backtest/render/backtest_layout.h"

namespace hf {

// The scale of the curves' surface: the days from left to right, the values (fractions) from
// lo at the plot's bottom to hi at its top; 0 always lies inside.
struct CurveFrame {
    std::size_t days = 0;
    double lo = 0;
    double hi = 0;
};
CurveFrame curveFrame(const CumulativeCurves& curves);

// Where day i with value v stands, in twips of the surface. A lone day stands in the middle.
QPointF curvePoint(const CurveFrame& frame, std::size_t day, double value);

// Draws the surface onto a painter whose coordinates are twips of it: the scale's rules and
// percentages, the zero line, the first and last dates, the market's line (blue) and the
// signals' (red) over it, and a legend.
void drawBacktestSurface(QPainter& painter, const CumulativeCurves& curves);

// The surface alone at the given twips per pixel (15 = screen size).
QImage renderBacktestSurface(const CumulativeCurves& curves, double twipsPerPixel);

}  // namespace hf
