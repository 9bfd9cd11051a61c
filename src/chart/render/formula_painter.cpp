/*
 * Draws a formula's output lines and its drawing statements onto a chart Canvas. paintFormula
 * walks the window's lines, skips hidden ones, and hands each to styledLine with its style and
 * colour; then each drawing goes through drawing(), which picks stickLine, text or icon for every
 * day that has a value. drawnFormulaValues and drawsSticks tell the range code which values will
 * appear and whether 0 must lie in the zone. A NaN value means the day has none and is skipped,
 * and value n of a window sits in DayGeometry slot n+1.
 */
#include "chart/render/formula_painter.h"

#include <QPolygon>
#include <cmath>

namespace hf {
namespace {

using namespace palette;
using namespace chart_layout;

// NaN marks a day without a value; every painter here skips such days rather than drawing at
// y(NaN).
bool defined(double v) { return !std::isnan(v); }

// A colour in the line's own style wins; otherwise the palette is cycled, so line k=6 takes
// kFormulaColours[0], white, again.
QColor lineColour(const FormulaWindow& w, std::size_t k) {
    if (k < w.styles.size() && w.styles[k].colour) return formulaColour(*w.styles[k].colour);
    return kFormulaColours[k % kFormulaColours.size()];
}

// Lines beyond the styles list get a default LineStyle, so only the first styles.size() lines can
// be hidden or reshaped.
LineStyle styleOf(const FormulaWindow& w, std::size_t k) { return k < w.styles.size() ? w.styles[k] : LineStyle{}; }

bool standsOnZero(LineStyle::Shape shape) {
    return shape == LineStyle::Shape::ColorStick || shape == LineStyle::Shape::Stick ||
           shape == LineStyle::Shape::VolumeStick;
}

// The diameter is in twips and is mapped to a pixel box; the brush is reset afterwards so later
// painter calls are not filled.
void dot(Canvas& c, double x, double y, double diameter, const QColor& colour, bool filled) {
    QPainter& p = c.painter();
    const QRect r = c.map().box(x - diameter / 2, y - diameter / 2, x + diameter / 2, y + diameter / 2);
    p.setPen(QPen(colour, c.map().lineWidth()));
    p.setBrush(filled ? QBrush(colour) : Qt::NoBrush);
    p.drawEllipse(r);
    p.setBrush(Qt::NoBrush);
}

// One output line drawn as its shape asks; sticks and bars stand on y(0).
void styledLine(Canvas& c, const DayGeometry& g, std::span<const double> values, const LineStyle& style,
                const QColor& colour, std::span<const StockDayRecord> days, const std::function<double(double)>& y) {
    using Shape = LineStyle::Shape;
    // Line and DotLine become one polyline through seriesLine and return at once; every other
    // shape is drawn day by day below.
    if (style.shape == Shape::Line || style.shape == Shape::DotLine) {
        seriesLine(c, g, values, colour, y, style.shape == Shape::DotLine ? Qt::DotLine : Qt::SolidLine,
                   style.thickness);
        return;
    }
    // Computed once: the base of every stick and bar, so they grow up or down from 0 on the zone's
    // scale.
    const double zero = y(0);
    for (std::size_t n = 0; n < values.size(); ++n) {
        const double v = values[n];
        if (!defined(v)) continue;
        // Value n (from 0) sits in slot n+1, so the first value is centred at g.centre(1).
        const double i = static_cast<double>(n + 1);
        const double xc = g.centre(i);
        switch (style.shape) {
            case Shape::ColorStick:
                // COLORSTICK ignores the line's colour: red from 0 up to a value of 0 or more,
                // cyan down to a negative one.
                c.line(xc, zero, xc, y(v), v >= 0 ? QColor(kRed) : QColor(kCyan), Qt::SolidLine, style.thickness);
                break;
            case Shape::Stick:
                c.line(xc, zero, xc, y(v), colour, Qt::SolidLine, style.thickness);
                break;
            // Days past the end of `days` have no record and are drawn as rising, hollow red.
            case Shape::VolumeStick:
                // As the volume bars: a rising or flat day hollow red, a falling day filled cyan.
                if (n < days.size() && days[n].Open > days[n].Close)
                    c.fillBox(g.left(i), zero, g.right(i), y(v), kCyan);
                else
                    c.outlineBox(g.left(i), zero, g.right(i), y(v), kRed);
                break;
            case Shape::PointDot:
                dot(c, xc, y(v), kPointDot * style.thickness, colour, true);
                break;
            case Shape::CircleDot:
                dot(c, xc, y(v), kCircleDot * style.thickness, colour, false);
                break;
            // Listed only so the switch covers every shape; these two were handled before the
            // loop.
            case Shape::Line:
            case Shape::DotLine:
                break;
        }
    }
}

// A bar from P1 to P2 centred on the day: WIDTH 8 is a candle body's width, 0 a one-pixel line,
// at most the day's whole slot; EMPTY not 0 leaves it hollow.
void stickLine(Canvas& c, const DayGeometry& g, const DrawingWindow& d, std::size_t n, const QColor& colour,
               const std::function<double(double)>& y) {
    // Example: a body of 40 twips and WIDTH 4 give 4 * 40 / 8 = 20 twips, half 10; a negative
    // WIDTH counts as 0, and g.spacing caps the full width.
    const double i = static_cast<double>(n + 1);
    const double body = g.right(i) - g.left(i);
    const double half = std::min(std::max(d.size[n], 0.0) * body / kStickLineBodyWidth, g.spacing) / 2;
    const double xc = g.centre(i);
    // A bar under two device pixels wide becomes a single line from P1 to P2.
    if (c.map().x(xc + half) - c.map().x(xc - half) < 2)
        c.line(xc, y(d.at[n]), xc, y(d.to[n]), colour);
    else if (d.hollow[n] != 0)
        c.outlineBox(xc - half, y(d.at[n]), xc + half, y(d.to[n]), colour);
    else
        c.fillBox(xc - half, y(d.at[n]), xc + half, y(d.to[n]), colour);
}

// TYPE 1: a red arrow pointing up with its tip on the price; 2: a green arrow pointing down
// with its tip on the price; any other: a yellow dot on the price.
void icon(Canvas& c, double x, double yPrice, double type, const std::optional<QColor>& own) {
    // Any TYPE other than 1 or 2, including NaN, draws the dot, in the drawing's colour if it has
    // one.
    if (type != 1 && type != 2) return dot(c, x, yPrice, kIconDot, own.value_or(QColor(kYellow)), true);
    const QColor colour = own.value_or(type == 1 ? QColor(kRed) : QColor(kLime));
    const double dir = type == 1 ? 1 : -1;  // the arrow's body lies below the tip for an up arrow
    // The head's base lies half the icon height from the tip and the stem ends a full height away,
    // below the price for TYPE 1 and above for TYPE 2.
    const double head = yPrice + dir * kIconHeight / 2, tail = yPrice + dir * kIconHeight;
    const TwipMapper& m = c.map();
    QPainter& p = c.painter();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(QPolygon({QPoint(m.x(x), m.y(yPrice)), QPoint(m.x(x - kIconHalfWidth), m.y(head)),
                            QPoint(m.x(x + kIconHalfWidth), m.y(head))}));
    p.setBrush(Qt::NoBrush);
    // The stem is a third of the head's half width on each side, from the head's base to the tail.
    c.fillBox(x - kIconHalfWidth / 3, head, x + kIconHalfWidth / 3, tail, colour);
}

// DRAWTEXT: the text starts at the day's centre, its middle level with the price.
void text(Canvas& c, double x, double yPrice, const QString& words, const QColor& colour) {
    QPainter& p = c.painter();
    QFont font = p.font();
    // The font height follows kTextHeight mapped to pixels, but never drops below kTextMinPixels.
    font.setPixelSize(std::max(chart_layout::kTextMinPixels, c.map().y(chart_layout::kTextHeight)));
    p.setFont(font);
    p.setPen(colour);
    const int height = QFontMetrics(font).height();
    // A box of fixed width kDrawTextWidth, one font line high and centred on the price, so longer
    // text is cut at the box.
    p.drawText(QRect(c.map().x(x), c.map().y(yPrice) - height / 2, chart_layout::kDrawTextWidth, height),
               Qt::AlignLeft | Qt::AlignVCenter, words);
}

void drawing(Canvas& c, const DayGeometry& g, const DrawingWindow& d, const std::function<double(double)>& y) {
    // Without a colour of its own a drawing uses yellow for bars and text; icons pick red or lime
    // by TYPE.
    const std::optional<QColor> own = d.colour ? std::optional<QColor>(formulaColour(*d.colour)) : std::nullopt;
    const QString words = QString::fromStdString(d.text);
    for (std::size_t n = 0; n < d.at.size(); ++n) {
        // A day whose P1 (or text/icon place) is NaN draws nothing; the other columns are read at
        // the same index n.
        if (!defined(d.at[n])) continue;
        const double xc = g.centre(static_cast<double>(n + 1));
        switch (d.kind) {
            case Drawing::Kind::StickLine:
                stickLine(c, g, d, n, own.value_or(QColor(kYellow)), y);
                break;
            case Drawing::Kind::Text:
                text(c, xc, y(d.at[n]), words, own.value_or(QColor(kYellow)));
                break;
            case Drawing::Kind::Icon:
                // For ICON the size column carries TYPE.
                icon(c, xc, y(d.at[n]), d.size[n], own);
                break;
        }
    }
}

}  // namespace

// Used to size the zone: each line not hidden, each drawing's places, and for STICKLINE also its
// P2, because a bar spans both ends.
std::vector<std::span<const double>> drawnFormulaValues(const FormulaWindow& w) {
    std::vector<std::span<const double>> out;
    for (std::size_t k = 0; k < w.lines.size(); ++k)
        if (!styleOf(w, k).hidden) out.push_back(w.lines[k]);
    for (const DrawingWindow& d : w.drawings) {
        out.push_back(d.at);
        if (d.kind == Drawing::Kind::StickLine) out.push_back(d.to);
    }
    return out;
}

// True as soon as one shown line is COLORSTICK, STICK or VOLSTICK; hidden lines do not pull 0 into
// the range.
bool drawsSticks(const FormulaWindow& w) {
    for (std::size_t k = 0; k < w.lines.size(); ++k)
        if (const LineStyle s = styleOf(w, k); !s.hidden && standsOnZero(s.shape)) return true;
    return false;
}

// Lines first, then drawings, so icons and text lie over the lines.
void paintFormula(Canvas& c, const DayGeometry& g, const FormulaWindow& w, std::span<const StockDayRecord> days,
                  const std::function<double(double)>& y) {
    for (std::size_t k = 0; k < w.lines.size(); ++k) {
        const LineStyle style = styleOf(w, k);
        if (!style.hidden) styledLine(c, g, w.lines[k], style, lineColour(w, k), days, y);
    }
    for (const DrawingWindow& d : w.drawings) drawing(c, g, d, y);
}

}  // namespace hf
