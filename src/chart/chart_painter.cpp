/*
 * Paints the chart area in twips and snaps every coordinate to device pixels through TwipMapper.
 * scalesOf derives price and volume scales from the window. Canvas draws pixel-exact boxes and
 * lines. paintChartArea lays down the candles, focus lines, volume bars and marker strip day by
 * day, then the grid lines and borders over them. renderChartArea wraps this in an image carrying
 * the device pixel ratio.
 */
#include "chart/chart_painter.h"

#include <QPen>
#include <algorithm>
#include <cmath>

#include "shell/palette.h"
#include "shell/twips.h"

namespace hf {
namespace {

using namespace palette;

// The price zone runs down to y 2860. Volume bars rise from 4060 by at most 1130 twips, and each
// day takes 190 twips.
constexpr double kPriceBottom = 2860;
constexpr double kVolumeBase = 4060;
constexpr double kVolumeHeight = 1130;
constexpr double kDaySpacing = 190;

// Price and volume scales of a window.
struct Scales {
    // Prices are scaled in fen: a stored Long price divided by 10, floored for the window's lowest
    // Low.
    double base = 0;  // fen
    double k = 1;     // twips per fen
    double minVol = 0;
    double kv = 1;  // twips per unit of volume

    // A stored Long price (thousandths of a yuan).
    double priceY(std::int32_t p) const { return kPriceBottom - (p / 10.0 - base) * k; }
    // A Single price in yuan; below the window's range it lies on the bottom of the price zone.
    double levelY(float v) const { return std::min(kPriceBottom, kPriceBottom - (static_cast<double>(v) * 100 - base) * k); }
    // The smallest volume sits on the base at 4060, and the largest reaches 4060 - 1130 = 2930.
    double volumeY(std::int32_t v) const { return kVolumeBase - (static_cast<double>(v) - minVol) * kv; }
};

// The window must not be empty, since the starting extremes come from its last day; paintChartArea
// checks this first.
Scales scalesOf(std::span<const StockDayRecord> days) {
    std::int32_t maxHigh = days.back().High, minLow = days.back().Low;
    std::int32_t maxVol = days.back().Volume, minVol = days.back().Volume;
    for (auto it = days.rbegin(); it != days.rend(); ++it) {
        maxHigh = std::max(maxHigh, it->High);
        minLow = std::min(minLow, it->Low);
        maxVol = std::max(maxVol, it->Volume);
        minVol = std::min(minVol, it->Volume);
    }
    Scales s;
    const double top = std::floor(maxHigh / 10.0);
    s.base = std::floor(minLow / 10.0);
    // The range from base to top fills the 2860-twip price zone. For a lowest Low of 10000 and a
    // highest High of 12000, base is 1000 and k is 2860/200 = 14.3, so a close of 11000 lands at
    // 2860 - 100*14.3 = 1430. A flat window uses k = 1 and keeps every price at the bottom.
    s.k = top - s.base > 0 ? 2860.0 / (top - s.base) : 1.0;
    s.minVol = minVol;
    const double range = static_cast<double>(maxVol) - static_cast<double>(minVol);
    // When every volume is equal, kv is 1 and all bars have zero height on the base line.
    s.kv = range > 0 ? kVolumeHeight / range : 1.0;
    return s;
}

// Draws through a TwipMapper so every box and line lands on whole device pixels.
class Canvas {
public:
    Canvas(QPainter& p, const TwipMapper& m) : m_p(p), m_m(m) {}

    void fillBox(double x1, double y1, double x2, double y2, const QColor& c) { m_p.fillRect(m_m.box(x1, y1, x2, y2), c); }
    void outlineBox(double x1, double y1, double x2, double y2, const QColor& c) {
        const QRect r = m_m.box(x1, y1, x2, y2);
        // The border is lineWidth thick but never thicker than the box's smaller side, so a box
        // thinner than the pen becomes solid.
        const int w = std::min(m_m.lineWidth(), std::max(1, std::min(r.width(), r.height())));
        m_p.fillRect(QRect(r.left(), r.top(), r.width(), w), c);
        m_p.fillRect(QRect(r.left(), r.bottom() - w + 1, r.width(), w), c);
        m_p.fillRect(QRect(r.left(), r.top(), w, r.height()), c);
        m_p.fillRect(QRect(r.right() - w + 1, r.top(), w, r.height()), c);
    }
    void line(double x1, double y1, double x2, double y2, const QColor& c, Qt::PenStyle style = Qt::SolidLine) {
        const int w = m_m.lineWidth();
        // Only solid lines that are straight after rounding take the pixel-box path; dashed or
        // slanted lines go through a flat-capped QPen.
        if (style == Qt::SolidLine && (m_m.x(x1) == m_m.x(x2) || m_m.y(y1) == m_m.y(y2))) {
            // Straight lines as pixel boxes: exact ends, no pen rounding.
            const int xa = m_m.x(std::min(x1, x2)), xb = m_m.x(std::max(x1, x2));
            const int ya = m_m.y(std::min(y1, y2)), yb = m_m.y(std::max(y1, y2));
            // The width is centred on the line, with any extra pixel falling right or down: a
            // width of 3 covers x-1 … x+1, and a width of 2 covers x … x+1.
            const int half = (w - 1) / 2;
            if (xa == xb)
                m_p.fillRect(QRect(xa - half, ya, w, yb - ya + 1), c);
            else
                m_p.fillRect(QRect(xa, ya - half, xb - xa + 1, w), c);
            return;
        }
        QPen pen(c);
        pen.setWidth(w);
        pen.setStyle(style);
        pen.setCapStyle(Qt::FlatCap);
        m_p.setPen(pen);
        m_p.drawLine(QPoint(m_m.x(x1), m_m.y(y1)), QPoint(m_m.x(x2), m_m.y(y2)));
    }

private:
    QPainter& m_p;
    const TwipMapper& m_m;
};

}  // namespace

// m_scale is device pixels per twip.
TwipMapper::TwipMapper(double devicePixelRatio) : m_scale(devicePixelRatio / twips::kTwipsPerPixel) {}

int TwipMapper::x(double twips) const {
    // Far outside the picture every place is cut off alike; holding it within a range that the
    // raster engine takes keeps a line towards it pointing the right way.
    constexpr double kFar = 1 << 24;
    const double device = twips * m_scale;
    // NaN has no place, so it maps to 0.
    if (std::isnan(device)) return 0;
    // The clamp to ±2^24 also keeps lround and the int conversion in range for huge values.
    return static_cast<int>(std::lround(std::clamp(device, -kFar, kFar)));
}

QRect TwipMapper::box(double x1, double y1, double x2, double y2) const {
    // The corners are ordered first, so boxes may be given in either direction; QRect's two-point
    // form includes both corners.
    return QRect(QPoint(x(std::min(x1, x2)), y(std::min(y1, y2))), QPoint(x(std::max(x1, x2)), y(std::max(y1, y2))));
}

// m_scale times twips per pixel is the device pixel ratio again, so the line width is that ratio
// rounded, at least 1: 1.5 gives 2.
int TwipMapper::lineWidth() const { return std::max(1, static_cast<int>(std::lround(m_scale * twips::kTwipsPerPixel))); }

void paintChartArea(QPainter& painter, const TwipMapper& map, std::span<const StockDayRecord> days,
                    bool screeningSide) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // box includes its far corner, so dropping one pixel on each side leaves exactly
    // x(kChartWidth) × y(kChartHeight) pixels, the size of the image in renderChartArea.
    const QRect area = map.box(0, 0, kChartWidth, kChartHeight).adjusted(0, 0, -1, -1);
    // The clip keeps out-of-range prices and far line ends inside the area.
    painter.setClipRect(area);
    painter.fillRect(area, bgrColor(kMidnight));
    Canvas c(painter, map);

    if (!days.empty()) {
        const Scales s = scalesOf(days);
        // prev holds the previous day's y for each of the four lines, so each day draws the
        // segment that joins it to the day before.
        double prev[4] = {0, 0, 0, 0};
        for (std::size_t n = 0; n < days.size(); ++n) {
            const StockDayRecord& d = days[n];
            const double i = static_cast<double>(n + 1);
            // Day i (1-based) has its body from (i-1)*190+85 to i*190+25 and its wick at i*190-40.
            // For day 1 that is 85 … 215 with the wick at 150, the middle.
            const double xl = (i - 1) * kDaySpacing + 85, xr = i * kDaySpacing + 25, xc = i * kDaySpacing - 40;
            const double yO = s.priceY(d.Open), yC = std::round(s.priceY(d.Close));
            const double yH = s.priceY(d.High), yL = s.priceY(d.Low), yV = s.volumeY(d.Volume);
            // Falling days get a filled cyan body, and their wicks run from High to the open on
            // top and from Low to the close below. Rising and flat days get a red outline, with
            // the wicks swapped.
            if (d.Open > d.Close) {
                c.fillBox(xl, yO, xr, yC, kCyan);
                c.line(xc, yH, xc, yO, kCyan);
                c.line(xc, yL, xc, yC, kCyan);
                c.fillBox(xl, kVolumeBase, xr, yV, kCyan);
            } else {
                c.outlineBox(xl, yO, xr, yC, kRed);
                c.line(xc, yH, xc, yC, kRed);
                c.line(xc, yL, xc, yO, kRed);
                c.outlineBox(xl, kVolumeBase, xr, yV, kRed);
            }
            const double points[4] = {s.levelY(d.FocusPrice3), s.levelY(d.FocusPrice10), s.levelY(d.FocusPrice30),
                                      kVolumeBase};
            const QColor colours[4] = {kWhite, kCyan, kMagenta, kMagenta};
            for (int k = 0; k < 4; ++k) {
                // The first day has no previous point, so it draws a zero-length line, which is a
                // dot.
                if (n == 0)
                    c.line(xc, points[k], xc, points[k], colours[k]);
                else
                    c.line(xc - kDaySpacing, prev[k], xc, points[k], colours[k]);
                prev[k] = points[k];
            }
            // The marker strip runs from 4200 to 4680 and its boxes are drawn in this order, each
            // covering the last. SignalFlag fills only the lower part from 4400, and ScreenMark
            // fills the upper part to 4380.
            if (d.MarkCode == 1) c.fillBox(xl, 4200, xr, 4680, kBlue);
            if (d.MarkCode == 10) c.fillBox(xl, 4200, xr, 4680, kRed);
            if (d.SignalCode == 1) c.fillBox(xl, 4200, xr, 4680, kWhite);
            if (d.SignalCode == 2) c.fillBox(xl, 4200, xr, 4680, kYellow);
            if (d.SignalFlag > 0) c.fillBox(xl, 4400, xr, 4680, kMagenta);
            if (screeningSide && d.ScreenMark > 0) c.fillBox(xl, 4200, xr, 4380, kYellow);
        }
    }
    // The line objects of the area stand over the picture.
    c.line(0, 1080, 11520, 1080, bgrColor(kWhite), Qt::DashDotDotLine);
    c.line(0, 2160, 11520, 2160, bgrColor(kWhite), Qt::DashDotDotLine);
    c.line(0, 2880, 11500, 2880, bgrColor(kDarkCyan));
    c.line(0, 4080, 11500, 4080, bgrColor(kDarkCyan));
    // The restore takes back the clip and antialiasing setting, leaving the caller's painter as it
    // was.
    painter.restore();
}

QImage renderChartArea(std::span<const StockDayRecord> days, bool screeningSide, double devicePixelRatio) {
    const TwipMapper map(devicePixelRatio);
    // The image holds the whole area in device pixels.
    QImage image(map.x(kChartWidth), map.y(kChartHeight), QImage::Format_RGB32);
    image.fill(bgrColor(kMidnight));
    {
        QPainter painter(&image);
        paintChartArea(painter, map, days, screeningSide);
    }
    // With the ratio set, the image draws at its logical size in twips.
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

}  // namespace hf
