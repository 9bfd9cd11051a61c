#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>
#include <optional>
#include <span>

#include "chart/chart_view_model.h"
#include "store/day_record.h"

namespace hf {

// The chart area of the chart screen in twips.
inline constexpr double kChartWidth = 11500;
inline constexpr double kChartHeight = 4700;
// The mark above a suspected ex-rights day's high: its height and its gap to the high.
inline constexpr double kSuspectedMarkHeight = 90;
inline constexpr double kSuspectedMarkGap = 60;
// The first place of the day cursor.
inline constexpr double kDayCursorStart = 2520;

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

// The horizontal zones of the chart area in twips. Without a lower pane they are the classic
// ones (prices 0 to 2860, volume bars on 4060 at most 1130 high); with a pane the price and
// volume zones shrink to make room for it above the marker strip.
struct ChartZones {
    double priceBottom;
    double grid1, grid2;  // dash-dot-dot grid lines in the price zone
    double priceBorder;   // price / volume border
    double volumeBase;
    double volumeHeight;
    double volumeBorder;                     // volume / pane (or marker) border
    double paneTop, paneBottom, paneBorder;  // the lower pane, when there is one
};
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
