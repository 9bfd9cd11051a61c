#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>
#include <span>

#include "store/day_record.h"

namespace hf {

// The chart area of the chart screen in twips.
inline constexpr double kChartWidth = 11500;
inline constexpr double kChartHeight = 4700;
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

// Draws the chart area for a window of days (oldest first) in device pixels, origin at the
// area's top left: clearing, price and volume scales, candles (rising and flat days red with
// hollow bodies, falling days cyan with filled bodies), the FocusPrice3/10/30 lines and the
// base line, volume bars, the marker strip (ScreenMark boxes only on the screening side), then
// the two grid lines and the two borders over it all.
void paintChartArea(QPainter& painter, const TwipMapper& map, std::span<const StockDayRecord> days,
                    bool screeningSide);

// The chart area as an image at the given device pixel ratio (the image carries that ratio).
QImage renderChartArea(std::span<const StockDayRecord> days, bool screeningSide, double devicePixelRatio = 1.0);

}  // namespace hf
