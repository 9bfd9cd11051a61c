/*
 * Draws the backtest's cumulative curves onto a surface measured in twips, for both the screen and
 * exported pictures. curveFrame finds the value range of both curves, and curvePoint maps a day
 * index and value into the plot area. drawScale, drawLine and drawLegend all draw through those
 * two functions. drawBacktestSurface fixes the drawing order: background, scale rules and zero
 * line, end dates, the market line, then the signals' line over it, then the legend.
 * renderBacktestSurface scales a painter from twips to pixels so the same drawing serves any
 * resolution.
 */
#include "backtest/render/backtest_picture.h"

#include <QPen>
#include <algorithm>
#include <cmath>

#include "base/numbers.h"
#include "shell/render/fonts.h"
#include "shell/render/twips.h"

namespace hf {
namespace {

namespace L = backtestLayout;

// The date is a yyyymmdd integer: 20240305 gives 2024, 3+100 = "103" cut to "03", 5+100 = "105"
// cut to "05", so "2024-03-05".
QString dateText(std::int32_t d) {
    return QString::fromStdString(std::to_string(d / 10000) + "-" + std::to_string(d / 100 % 100 + 100).substr(1) +
                                  "-" + std::to_string(d % 100 + 100).substr(1));
}

void drawScale(QPainter& painter, const CurveFrame& frame) {
    QFont font = screenFont(kSongTi, L::kLabelPoints);
    font.setPixelSize(L::kLabelHeight);
    painter.setFont(font);
    QPen rule{QColor(L::kGridColour)};
    // A cosmetic pen keeps its width in device pixels whatever scale the painter has.
    rule.setCosmetic(true);
    for (int k = 0; k < L::kScaleTicks; ++k) {
        // Ticks are evenly spaced from lo to hi inclusive; with 5 ticks they fall at 0, 1/4, 1/2,
        // 3/4 and all of the span.
        const double v = frame.lo + (frame.hi - frame.lo) * k / (L::kScaleTicks - 1);
        // The day index does not affect y, so 0 serves for any horizontal rule.
        const int y = static_cast<int>(std::lround(curvePoint(frame, 0, v).y()));
        painter.setPen(rule);
        painter.drawLine(L::kPlotLeft, y, L::kPlotRight, y);
        painter.setPen(QColor(palette::kBlack));
        painter.drawText(QRect(0, y - L::kLabelHeight / 2, L::kPlotLeft - L::kScaleLabelGap, L::kLabelHeight),
                         Qt::AlignRight | Qt::AlignVCenter, QString::fromStdString(FormatFixed(v * 100, 1) + "%"));
    }
    QPen zero{QColor(L::kZeroColour)};
    zero.setCosmetic(true);
    painter.setPen(zero);
    const int y0 = static_cast<int>(std::lround(curvePoint(frame, 0, 0).y()));
    painter.drawLine(L::kPlotLeft, y0, L::kPlotRight, y0);
}

void drawLine(QPainter& painter, const CurveFrame& frame, const std::vector<double>& values, palette::Colour colour) {
    QPen pen{QColor(colour)};
    pen.setCosmetic(true);
    pen.setWidth(L::kCurvePixels);
    painter.setPen(pen);
    // A single value cannot form a segment, so it becomes a dot at the plot's middle; with no
    // values neither branch draws anything.
    if (values.size() == 1) {
        painter.setBrush(QColor(colour));
        painter.drawEllipse(curvePoint(frame, 0, values[0]), twips::kLoneDotRadius, twips::kLoneDotRadius);
        painter.setBrush(Qt::NoBrush);
        return;
    }
    for (std::size_t i = 1; i < values.size(); ++i)
        painter.drawLine(curvePoint(frame, i - 1, values[i - 1]), curvePoint(frame, i, values[i]));
}

void drawLegend(QPainter& painter) {
    const struct {
        const char* caption;
        palette::Colour colour;
    } entries[] = {{"信号", L::kHitsColour}, {"市场", L::kMarketColour}};
    int x = L::kPlotLeft + L::kLegend.x;
    for (const auto& e : entries) {
        QPen pen{QColor(e.colour)};
        pen.setCosmetic(true);
        pen.setWidth(L::kCurvePixels);
        painter.setPen(pen);
        const int middle = L::kLegend.y + L::kLabelHeight / 2;
        painter.drawLine(x, middle, x + L::kLegendLineLength, middle);
        painter.setPen(QColor(palette::kBlack));
        painter.drawText(QRect(x + L::kLegendTextInset, L::kLegend.y, L::kLegendTextWidth, L::kLabelHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(e.caption));
        x += L::kLegend.width;
    }
}

}  // namespace

CurveFrame curveFrame(const CumulativeCurves& c) {
    // lo and hi start at 0, so zero always lies inside the frame even when every value is positive
    // or every value is negative.
    CurveFrame f{c.dates.size(), 0, 0};
    for (const auto* values : {&c.hits, &c.market})
        for (double v : *values) {
            f.lo = std::min(f.lo, v);
            f.hi = std::max(f.hi, v);
        }
    // A little room above and below the lines; a flat frame still spans a percent.
    const double room = std::max(0.01, f.hi - f.lo) * 0.05;
    f.lo -= room;
    f.hi += room;
    return f;
}

QPointF curvePoint(const CurveFrame& f, std::size_t day, double value) {
    const double width = L::kPlotRight - L::kPlotLeft;
    // Days are spread evenly from left to right: with 3 days they stand at the left edge, the
    // middle and the right edge.
    const double x = f.days <= 1 ? L::kPlotLeft + width / 2
                                 : L::kPlotLeft + width * static_cast<double>(day) / static_cast<double>(f.days - 1);
    // Screen y grows downwards, so lo maps to the plot's bottom and hi to its top.
    const double y = L::kPlotBottom - (value - f.lo) / (f.hi - f.lo) * (L::kPlotBottom - L::kPlotTop);
    return {x, y};
}

void drawBacktestSurface(QPainter& painter, const CumulativeCurves& curves) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRect(0, 0, L::kSurface.width, L::kSurface.height), QColor(L::kSurfaceColour));
    const CurveFrame frame = curveFrame(curves);
    drawScale(painter, frame);
    // With no dates only the background, scale, zero line and legend are drawn.
    if (!curves.dates.empty()) {
        painter.setPen(QColor(palette::kBlack));
        const int y = L::kPlotBottom + L::kDateGap;
        painter.drawText(QRect(L::kPlotLeft, y, L::kDateWidth, L::kLabelHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         dateText(curves.dates.front()));
        painter.drawText(QRect(L::kPlotRight - L::kDateWidth, y, L::kDateWidth, L::kLabelHeight),
                         Qt::AlignRight | Qt::AlignVCenter, dateText(curves.dates.back()));
        drawLine(painter, frame, curves.market, L::kMarketColour);
        drawLine(painter, frame, curves.hits, L::kHitsColour);
    }
    drawLegend(painter);
    painter.restore();
}

QImage renderBacktestSurface(const CumulativeCurves& curves, double twipsPerPixel) {
    // Sizes are rounded to the nearest pixel: at 15 twips per pixel the 11520 by 3840 surface
    // becomes 768 by 256.
    QImage image(static_cast<int>(L::kSurface.width / twipsPerPixel + 0.5),
                 static_cast<int>(L::kSurface.height / twipsPerPixel + 0.5), QImage::Format_RGB32);
    image.fill(QColor(L::kSurfaceColour));
    QPainter painter(&image);
    // After scaling, every coordinate given to drawBacktestSurface is in twips.
    painter.scale(1.0 / twipsPerPixel, 1.0 / twipsPerPixel);
    drawBacktestSurface(painter, curves);
    return image;
}

}  // namespace hf
