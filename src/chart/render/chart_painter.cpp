/*
 * Draws a stock chart area in twips: candles, volume bars, price lines, the lower indicator pane
 * and marker boxes, all mapped to device pixels by TwipMapper. paintChartArea builds one Scales
 * from the frame's days and shown price series through scalesOf. It draws each day's candle,
 * volume bar and markers, then the focus or indicator lines over them, then the lower pane, and
 * last the grid lines and borders. priceAtY inverts the same Scales, so a price read under the
 * cursor matches the drawing. renderChartArea paints into a QImage tagged with the device pixel
 * ratio, and the span overloads build a ChartFrame from the days and screening flag.
 */
#include "chart/render/chart_painter.h"

#include <QPen>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "actions/derived_fields.h"
#include "chart/render/chart_canvas.h"
#include "chart/render/formula_painter.h"
#include "shell/render/palette.h"
#include "shell/render/twips.h"
#include "store/absent_values.h"

namespace hf {
namespace {

using namespace palette;
using namespace chart_layout;

// Price and volume scales of a window.
struct Scales {
    // Both zone edges default to the pane-less layout; scalesOf overwrites them with the zones
    // actually in use.
    double priceBottom = kZonesWithoutPane.priceBottom;
    double volumeBase = kZonesWithoutPane.volumeBase;
    // Stored prices are thousandths of a yuan, so priceY divides by 10 to reach fen; a lowest Low
    // of 12345 gives base floor(1234.5) = 1234.
    double base = 0;  // fen
    double k = 1;     // twips per fen
    // The window's smallest volume, which volumeY puts exactly on the base line.
    double minVol = 0;
    double kv = 1;  // twips per unit of volume

    // A stored Long price (thousandths of a yuan).
    double priceY(std::int32_t p) const { return priceBottom - (p / 10.0 - base) * k; }
    // A price in yuan; below the window's range it lies on the bottom of the price zone.
    double levelY(double v) const { return std::min(priceBottom, priceBottom - (v * 100 - base) * k); }
    // Volume bars rise from volumeBase, and their height grows by kv twips per unit above minVol.
    double volumeY(double v) const { return volumeBase - (v - minVol) * kv; }
};

// The price lines drawn besides the candles: the moving averages shown, or the BOLL bands.
std::vector<std::span<const double>> shownPriceSeries(const ChartFrame& f) {
    // Stays empty for any other choice, such as the focus lines, so those values never widen the
    // price range.
    std::vector<std::span<const double>> shown;
    if (f.options.priceLines == PriceLines::MovingAverages) {
        for (std::size_t k = 0; k < 4; ++k)
            if (f.options.maShown[k]) shown.push_back(f.series.ma[k]);
    } else if (f.options.priceLines == PriceLines::Boll) {
        shown = {f.series.bollMid, f.series.bollUpper, f.series.bollLower};
    } else if (f.options.priceLines == PriceLines::Formula) {
        // The formula case uses whatever drawnFormulaValues reports as drawn.
        shown = drawnFormulaValues(f.series.priceFormula);
    }
    return shown;
}

// The classic chart scales prices to the window's highs and lows; shown indicator lines widen
// the range, so that a BOLL band or an average beyond the candles stays inside the price zone.
Scales scalesOf(const ChartFrame& frame, const ChartZones& z) {
    // Reads days.back() before the loop, so days must not be empty; paintChartArea and priceAtY
    // check this before calling.
    const auto days = frame.days;
    std::int32_t maxHigh = days.back().High, minLow = days.back().Low;
    std::int32_t maxVol = days.back().Volume, minVol = days.back().Volume;
    // Seeding from the last day and scanning every day yields the window's extremes; the reverse
    // order does not change them.
    for (auto it = days.rbegin(); it != days.rend(); ++it) {
        maxHigh = std::max(maxHigh, it->High);
        minLow = std::min(minLow, it->Low);
        maxVol = std::max(maxVol, it->Volume);
        minVol = std::min(minVol, it->Volume);
    }
    for (std::span<const double> series : shownPriceSeries(frame))
        for (double v : series)
            if (std::isfinite(v) && v > 0) {
                // Series hold yuan, so they are converted to stored thousandths before comparing;
                // 12.3456 becomes 12346.
                const double thousandths = std::round(v * 1000);
                // A value too large for int32 is skipped rather than cast into overflow.
                if (thousandths > std::numeric_limits<std::int32_t>::max()) continue;
                maxHigh = std::max(maxHigh, static_cast<std::int32_t>(thousandths));
                minLow = std::min(minLow, static_cast<std::int32_t>(thousandths));
            }
    Scales s;
    s.priceBottom = z.priceBottom;
    s.volumeBase = z.volumeBase;
    // Example: maxHigh 15000 and minLow 10000 give top 1500 and base 1000 fen; with priceBottom
    // 3000 twips, k is 6 twips per fen.
    const double top = std::floor(maxHigh / 10.0);
    s.base = std::floor(minLow / 10.0);
    // A flat window (top equal to base) uses k = 1, so its prices sit at or just above
    // priceBottom.
    s.k = top - s.base > 0 ? z.priceBottom / (top - s.base) : 1.0;
    s.minVol = minVol;
    // The subtraction is done in double so two large int32 volumes cannot overflow.
    const double range = static_cast<double>(maxVol) - static_cast<double>(minVol);
    // When every volume is equal, kv is 1 and every bar has zero height on the base line.
    s.kv = range > 0 ? z.volumeHeight / range : 1.0;
    return s;
}

}  // namespace

// m_scale is device pixels per twip: the ratio spread over the twips of one logical pixel.
TwipMapper::TwipMapper(double devicePixelRatio) : m_scale(devicePixelRatio / twips::kTwipsPerPixel) {}

int TwipMapper::x(double twips) const {
    // Far outside the picture every place is cut off alike; holding it within a range that the
    // raster engine takes keeps a line towards it pointing the right way.
    constexpr double kFar = 1 << 24;
    const double device = twips * m_scale;
    // NaN has no place to clamp to, so it maps to 0.
    if (std::isnan(device)) return 0;
    return static_cast<int>(std::lround(std::clamp(device, -kFar, kFar)));
}

QRect TwipMapper::box(double x1, double y1, double x2, double y2) const {
    // The corners are sorted so either order works; QRect from two points covers both, including
    // the right and bottom pixels.
    return QRect(QPoint(x(std::min(x1, x2)), y(std::min(y1, y2))), QPoint(x(std::max(x1, x2)), y(std::max(y1, y2))));
}

int TwipMapper::lineWidth() const {
    // m_scale times kTwipsPerPixel gives back the device pixel ratio, so the pen is the ratio
    // rounded, at least 1: 1.5 gives 2 and 0.4 gives 1.
    return std::max(1, static_cast<int>(std::lround(m_scale * twips::kTwipsPerPixel)));
}

namespace {

// The classic lines through FocusPrice3/10/30 and along the base, drawn day by day. A line
// starts on the first day its level exists (a dot there) and leaves out days without it.
void focusLines(Canvas& c, const DayGeometry& g, std::span<const StockDayRecord> days, const Scales& s) {
    using D = StockDayRecord;
    // Member pointers let one loop read the three level fields.
    constexpr float D::*kFields[3] = {&D::FocusPrice3, &D::FocusPrice10, &D::FocusPrice30};
    // Each line's y on the previous day; slot 3 is the base line.
    std::optional<double> prev[4];
    const QColor colours[4] = {kWhite, kCyan, kMagenta, kMagenta};
    for (std::size_t n = 0; n < days.size(); ++n) {
        const StockDayRecord& d = days[n];
        // DayGeometry places day n at 1-based position n + 1.
        const double xc = g.centre(static_cast<double>(n + 1));
        // The base line's point is always present, so it never breaks.
        std::optional<double> points[4] = {std::nullopt, std::nullopt, std::nullopt, s.volumeBase};
        for (int k = 0; k < 3; ++k)
            if (const auto v = presentValue(d, kFields[k])) points[k] = s.levelY(*v);
        for (int k = 0; k < 4; ++k) {
            if (!points[k]) {
                // Clearing prev makes the next present day start a fresh line with a dot instead
                // of bridging the gap.
                prev[k].reset();
                continue;
            }
            if (!prev[k])
                c.line(xc, *points[k], xc, *points[k], colours[k]);
            else
                c.line(xc - g.spacing, *prev[k], xc, *points[k], colours[k]);
            prev[k] = points[k];
        }
    }
}

// The formula's name and its values on the selected day, at the top left of a zone.
void formulaTitle(QPainter& p, const TwipMapper& m, double top, const QString& text) {
    QFont font = p.font();
    // The text height never drops below kTextMinPixels, and the baseline sits one pixel size below
    // top so the text hangs inside the zone.
    font.setPixelSize(std::max(kTextMinPixels, m.y(kTextHeight)));
    p.setFont(font);
    p.setPen(kSilver);
    p.drawText(QPoint(m.x(kZoneTitleX), m.y(top) + font.pixelSize()), text);
}

void indicatorPriceLines(Canvas& c, const DayGeometry& g, const ChartFrame& f, const Scales& s) {
    // levelY pins values below the window's range to the bottom of the price zone.
    const auto price = [&s](double v) { return s.levelY(v); };
    if (f.options.priceLines == PriceLines::Formula) {
        paintFormula(c, g, f.series.priceFormula, f.days, price);
    } else if (f.options.priceLines == PriceLines::MovingAverages) {
        const QColor colours[4] = {kWhite, kYellow, kMagenta, kLime};
        for (std::size_t k = 0; k < 4; ++k)
            if (f.options.maShown[k]) seriesLine(c, g, f.series.ma[k], colours[k], price);
    } else {
        seriesLine(c, g, f.series.bollMid, kWhite, price);
        seriesLine(c, g, f.series.bollUpper, kYellow, price);
        seriesLine(c, g, f.series.bollLower, kMagenta, price);
    }
    // The volume averages are left out only in formula mode.
    if (f.options.priceLines != PriceLines::Formula) {
        seriesLine(c, g, f.series.volumeMa[0], kWhite, [&s](double v) { return s.volumeY(v); });
        seriesLine(c, g, f.series.volumeMa[1], kYellow, [&s](double v) { return s.volumeY(v); });
    }
    // The base line of the classic chart stays.
    if (!f.days.empty())
        c.line(g.centre(1), s.volumeBase, g.centre(static_cast<double>(f.days.size())), s.volumeBase, kMagenta);
}

// The range of the values of some series over the window, widened to hold the fixed ends.
std::pair<double, double> rangeOf(std::initializer_list<std::span<const double>> series, double low, double high) {
    // The range starts from the given ends and skips NaN, so callers fix points to include: MACD
    // passes 0 and 0 to keep zero, while KDJ and RSI pass 0 and 100.
    for (auto s : series)
        for (double v : s)
            if (!std::isnan(v)) {
                low = std::min(low, v);
                high = std::max(high, v);
            }
    return {low, high};
}

// A formula's lines and drawings in the lower pane, scaled to the range of what it draws over the
// window, 0 included when sticks stand on it (a dotted zero line where 0 lies inside the range).
// Returns the pane's title.
QString formulaPane(Canvas& c, const DayGeometry& g, const ChartFrame& f, double top, double bottom) {
    const FormulaWindow& w = f.series.paneFormula;
    // Starts as an empty range (low above high) unless sticks force 0 into it.
    double low = std::numeric_limits<double>::infinity(), high = -low;
    if (drawsSticks(w)) low = high = 0;
    for (std::span<const double> line : drawnFormulaValues(w))
        for (double v : line)
            if (std::isfinite(v)) {
                low = std::min(low, v);
                high = std::max(high, v);
            }
    // Example: a window without finite values scales 0 to 1.
    if (low > high) low = 0, high = 1;  // no value in the window
    // A single value v spans v - 1 to v + 1, so scale never divides by zero.
    if (low == high) low -= 1, high += 1;
    const double scale = (bottom - top) / (high - low);
    const auto y = [=](double v) { return bottom - (v - low) * scale; };
    // The zero line appears only when 0 lies strictly inside the range.
    if (low < 0 && high > 0) c.line(0, y(0), kChartWidth, y(0), kSilver, Qt::DotLine);
    paintFormula(c, g, w, f.days, y);
    // The title carries the formula's values on the selected day to two decimals.
    return QString::fromStdString(formulaValuesText(w, f.selected, 2));
}

void lowerPane(Canvas& c, QPainter& p, const TwipMapper& m, const DayGeometry& g, const ChartFrame& f,
               const ChartZones& z) {
    const WindowSeries& w = f.series;
    // The margins keep the lines off the pane's borders.
    const double top = z.paneTop + kPaneTopMargin, bottom = z.paneBottom - kPaneBottomMargin;
    QString title;
    if (f.options.pane == LowerPane::Formula) {
        title = formulaPane(c, g, f, top, bottom);
    } else if (f.options.pane == LowerPane::Macd) {
        title = QStringLiteral("MACD(12,26,9)");
        const auto [lowest, highest] = rangeOf({w.dif, w.dea, w.macd}, 0, 0);
        const double low = lowest, high = highest;  // copies: clang 14 cannot capture a structured binding
        // MACD is scaled symmetrically about a middle zero line: dif from -0.5 to 2 gives extent
        // 2, so 2 reaches the top and -2 the bottom.
        const double extent = std::max(std::abs(low), std::abs(high));
        const double zero = (top + bottom) / 2;
        // When every value is 0 or NaN, scale is 0 and everything lies on the zero line.
        const double scale = extent > 0 ? (bottom - top) / 2 / extent : 0;
        const auto y = [=](double v) { return zero - v * scale; };
        c.line(0, zero, kChartWidth, zero, kSilver, Qt::DotLine);
        // Each MACD stick stands from zero at its day's centre, red at or above 0 and cyan below.
        for (std::size_t n = 0; n < w.macd.size(); ++n)
            if (!std::isnan(w.macd[n]))
                c.line(g.centre(static_cast<double>(n + 1)), zero, g.centre(static_cast<double>(n + 1)), y(w.macd[n]),
                       w.macd[n] >= 0 ? kRed : kCyan);
        seriesLine(c, g, w.dif, kWhite, y);
        seriesLine(c, g, w.dea, kYellow, y);
    } else {
        // Both KDJ and RSI are handled here; the caller does not reach lowerPane with no pane.
        const bool kdj = f.options.pane == LowerPane::Kdj;
        title = kdj ? QStringLiteral("KDJ(9,3,3)") : QStringLiteral("RSI(6,12,24)");
        const std::array<std::span<const double>, 3> lines =
            kdj ? std::array{w.k, w.d, w.j} : std::array{w.rsi[0], w.rsi[1], w.rsi[2]};
        // The range covers at least 0 to 100, so the 20/50/80 guides stay inside and high - low is
        // never 0; a J value beyond that widens it.
        const auto [lowest, highest] = rangeOf({lines[0], lines[1], lines[2]}, 0, 100);
        const double low = lowest, high = highest;
        const double scale = (bottom - top) / (high - low);
        const auto y = [=](double v) { return bottom - (v - low) * scale; };
        for (double level : {20.0, 50.0, 80.0}) c.line(0, y(level), kChartWidth, y(level), kSilver, Qt::DotLine);
        const QColor colours[3] = {kWhite, kYellow, kMagenta};
        for (std::size_t k = 0; k < 3; ++k) seriesLine(c, g, lines[k], colours[k], y);
    }
    // The title sits at the pane's top edge, above the margin used for the lines.
    formulaTitle(p, m, z.paneTop, title);
}

}  // namespace

ChartZones chartZones(LowerPane pane) {
    return pane == LowerPane::None ? chart_layout::kZonesWithoutPane : chart_layout::kZonesWithPane;
}

void paintChartArea(QPainter& painter, const TwipMapper& map, const ChartFrame& frame) {
    painter.save();
    // Antialiasing is off so lines rounded to whole pixels stay crisp.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // box covers both corners, so one pixel is trimmed from the right and bottom to keep the area
    // exactly kChartWidth by kChartHeight.
    const QRect area = map.box(0, 0, kChartWidth, kChartHeight).adjusted(0, 0, -1, -1);
    // The clip keeps wicks, marks and lines that leave the area from painting outside it.
    painter.setClipRect(area);
    painter.fillRect(area, bgrColor(kMidnight));
    Canvas c(painter, map);
    const ChartZones z = chartZones(frame.options.pane);
    const DayGeometry g(frame.width);
    const auto days = frame.days;

    if (!days.empty()) {
        // Every day and line below shares these scales, so candles and indicator lines line up.
        const Scales s = scalesOf(frame, z);
        for (std::size_t n = 0; n < days.size(); ++n) {
            const StockDayRecord& d = days[n];
            const double i = static_cast<double>(n + 1);
            const double xl = g.left(i), xr = g.right(i), xc = g.centre(i);
            const double yO = s.priceY(d.Open), yC = std::round(s.priceY(d.Close));
            const double yH = s.priceY(d.High), yL = s.priceY(d.Low), yV = s.volumeY(d.Volume);
            // A falling day has a filled cyan body, with its upper shadow meeting the open and its
            // lower shadow the close; rising and flat days are hollow red, with the shadows
            // meeting the close and the open.
            if (d.Open > d.Close) {
                c.fillBox(xl, yO, xr, yC, kCyan);
                c.line(xc, yH, xc, yO, kCyan);
                c.line(xc, yL, xc, yC, kCyan);
                c.fillBox(xl, s.volumeBase, xr, yV, kCyan);
            } else {
                c.outlineBox(xl, yO, xr, yC, kRed);
                c.line(xc, yH, xc, yC, kRed);
                c.line(xc, yL, xc, yO, kRed);
                c.outlineBox(xl, s.volumeBase, xr, yV, kRed);
            }
            // Marker boxes are painted in order, so a signal box covers a mark box on the same
            // day, and a screen mark covers both down to kScreenMarkBottom.
            if (d.MarkCode == 1) c.fillBox(xl, kMarkerTop, xr, kMarkerBottom, kBlue);
            if (d.MarkCode == 10) c.fillBox(xl, kMarkerTop, xr, kMarkerBottom, kRed);
            if (d.SignalCode == 1) c.fillBox(xl, kMarkerTop, xr, kMarkerBottom, kWhite);
            if (d.SignalCode == 2) c.fillBox(xl, kMarkerTop, xr, kMarkerBottom, kYellow);
            if (d.SignalFlag > 0) c.fillBox(xl, kSignalFlagTop, xr, kMarkerBottom, kMagenta);
            if (frame.screeningSide && d.ScreenMark > 0) c.fillBox(xl, kMarkerTop, xr, kScreenMarkBottom, kYellow);
            // The orange mark floats a gap above the day's high and is held at 0 so it stays in
            // the area.
            if (isSuspectedExRightsDay(d))
                c.fillBox(xl, std::max(0.0, yH - kSuspectedMarkGap - kSuspectedMarkHeight), xr,
                          std::max(0.0, yH - kSuspectedMarkGap), kOrange);
        }
        // Lines stand over every candle and never reach the marker strip, so drawing them after
        // the days gives the same picture as drawing each day's piece with the day.
        if (frame.options.priceLines == PriceLines::Focus)
            focusLines(c, g, days, s);
        else
            indicatorPriceLines(c, g, frame, s);
        // In formula mode, the price zone's title shows the formula's values on the selected day
        // with the frame's price decimals.
        if (frame.options.priceLines == PriceLines::Formula)
            formulaTitle(painter, map, 0,
                         QString::fromStdString(
                             formulaValuesText(frame.series.priceFormula, frame.selected, frame.priceDecimals)));
        if (frame.options.pane != LowerPane::None) lowerPane(c, painter, map, g, frame, z);
    }
    // The line objects of the area stand over the picture.
    c.line(0, z.grid1, kGridLineEnd, z.grid1, bgrColor(kWhite), Qt::DashDotDotLine);
    c.line(0, z.grid2, kGridLineEnd, z.grid2, bgrColor(kWhite), Qt::DashDotDotLine);
    c.line(0, z.priceBorder, kChartWidth, z.priceBorder, bgrColor(kDarkCyan));
    c.line(0, z.volumeBorder, kChartWidth, z.volumeBorder, bgrColor(kDarkCyan));
    if (frame.options.pane != LowerPane::None) c.line(0, z.paneBorder, kChartWidth, z.paneBorder, bgrColor(kDarkCyan));
    // restore drops the clip and the render hint set above.
    painter.restore();
}

void paintChartArea(QPainter& painter, const TwipMapper& map, std::span<const StockDayRecord> days,
                    bool screeningSide) {
    // All other fields keep ChartFrame's defaults.
    ChartFrame frame;
    frame.days = days;
    frame.screeningSide = screeningSide;
    paintChartArea(painter, map, frame);
}

QImage renderChartArea(const ChartFrame& frame, double devicePixelRatio) {
    const TwipMapper map(devicePixelRatio);
    // The image size comes from mapping the area's far corner, so it holds exactly the pixels
    // paintChartArea fills.
    QImage image(map.x(kChartWidth), map.y(kChartHeight), QImage::Format_RGB32);
    image.fill(bgrColor(kMidnight));
    {
        QPainter painter(&image);
        paintChartArea(painter, map, frame);
    }
    // The ratio is set only after painting, so the painter works in raw device pixels, as
    // TwipMapper expects.
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

QImage renderChartArea(std::span<const StockDayRecord> days, bool screeningSide, double devicePixelRatio) {
    ChartFrame frame;
    frame.days = days;
    frame.screeningSide = screeningSide;
    return renderChartArea(frame, devicePixelRatio);
}

std::optional<double> priceAtY(const ChartFrame& frame, double yTwips) {
    const ChartZones z = chartZones(frame.options.pane);
    // Only y from 0 to priceBottom lies on the price scale; outside that, or without days, there
    // is no price.
    if (frame.days.empty() || yTwips < 0 || yTwips > z.priceBottom) return std::nullopt;
    const Scales s = scalesOf(frame, z);
    // This inverts priceY: fen = base + (priceBottom - y) / k. With base 1000, k 6 and priceBottom
    // 3000, y 1200 gives 1300 fen, or 13.00 yuan.
    return (s.base + (z.priceBottom - yTwips) / s.k) / 100.0;
}

void paintCrosshair(QPainter& painter, const TwipMapper& map, double yTwips, const QString& priceText) {
    painter.save();
    Canvas c(painter, map);
    // The line is drawn first so the price box covers its right end.
    c.line(0, yTwips, kChartWidth, yTwips, kWhite);
    const QRect box = map.box(kChartWidth - kCursorPriceWidth, yTwips - kCursorPriceHalfHeight,
                              kChartWidth - kCursorPriceRightGap, yTwips + kCursorPriceHalfHeight);
    painter.fillRect(box, kBlue);
    QFont font = painter.font();
    // The text is sized as in formulaTitle, with the same minimum pixel size.
    font.setPixelSize(std::max(kTextMinPixels, map.y(kTextHeight)));
    painter.setFont(font);
    painter.setPen(kWhite);
    painter.drawText(box, Qt::AlignCenter, priceText);
    painter.restore();
}

}  // namespace hf
