#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>
#include <optional>
#include <span>

#include "chart/chart_view_model.h"
#include "chart/render/chart_layout.h"
#include "store/day_record.h"

namespace hf {

// Maps twips of a picture onto the pixels of a device with a given number of device pixels
// per twip, rounding every coordinate to a whole device pixel so lines stay crisp.
class TwipMapper final {
public:
    explicit TwipMapper(double devicePixelRatio);

    int x(double twips) const;
    int y(double twips) const { return x(twips); }
    // The pixels covered by the box with corners (x1, y1) and (x2, y2), both included.
    QRect box(double x1, double y1, double x2, double y2) const;
    // Pen width of a one-pixel line of the design.
    int lineWidth() const;

private:
    double m_scale;
};

// The zones of the chart area with or without a lower pane, from the chart's layout table.
ChartZones chartZones(LowerPane pane);

// Draws the chart area for a frame in device pixels, origin at the area's top left: clearing,
// price and volume scales, candles (rising and flat days red with hollow bodies, falling days
// cyan with filled bodies), the price lines with the base line (focus lines, moving averages or
// Bollinger bands), volume bars (with their MA5/MA10 outside the classic view), the lower pane,
// the marker strip (ScreenMark boxes only on the screening side), then the grid lines and the
// borders over it all. Days stand DayGeometry(frame.width) apart.
void paintChartArea(QPainter& painter, const TwipMapper& map, const ChartFrame& frame);
// The classic chart of a window of at most 60 days.
void paintChartArea(QPainter& painter, const TwipMapper& map, std::span<const StockDayRecord> days, bool screeningSide);

// The chart area as an image at the given device pixel ratio (the image carries that ratio).
QImage renderChartArea(const ChartFrame& frame, double devicePixelRatio = 1.0);
QImage renderChartArea(std::span<const StockDayRecord> days, bool screeningSide, double devicePixelRatio = 1.0);

// The price (yuan) at y twips of the price zone of a frame, or nothing outside the zone or
// without days: the inverse of the price scale.
std::optional<double> priceAtY(const ChartFrame& frame, double yTwips);
// The crosshair's horizontal line at y twips across the area with the price in a box at the
// right end, on the price scale's side.
void paintCrosshair(QPainter& painter, const TwipMapper& map, double yTwips, const QString& priceText);

}  // namespace hf
