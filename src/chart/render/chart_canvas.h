#pragma once

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <functional>
#include <span>

#include "chart/day_window.h"
#include "chart/render/chart_painter.h"

namespace hf {

// Drawing in twips on a painter through a TwipMapper: boxes and lines land on whole device
// pixels. A thickness multiplies the one-pixel line of the design.
class Canvas {
public:
    Canvas(QPainter& p, const TwipMapper& m) : m_p(p), m_m(m) {}

    QPainter& painter() { return m_p; }
    const TwipMapper& map() const { return m_m; }

    void fillBox(double x1, double y1, double x2, double y2, const QColor& c) {
        m_p.fillRect(m_m.box(x1, y1, x2, y2), c);
    }
    void outlineBox(double x1, double y1, double x2, double y2, const QColor& c) {
        const QRect r = m_m.box(x1, y1, x2, y2);
        const int w = std::min(m_m.lineWidth(), std::max(1, std::min(r.width(), r.height())));
        m_p.fillRect(QRect(r.left(), r.top(), r.width(), w), c);
        m_p.fillRect(QRect(r.left(), r.bottom() - w + 1, r.width(), w), c);
        m_p.fillRect(QRect(r.left(), r.top(), w, r.height()), c);
        m_p.fillRect(QRect(r.right() - w + 1, r.top(), w, r.height()), c);
    }
    void line(double x1, double y1, double x2, double y2, const QColor& c, Qt::PenStyle style = Qt::SolidLine,
              int thickness = 1) {
        const int w = m_m.lineWidth() * std::max(1, thickness);
        if (style == Qt::SolidLine && (m_m.x(x1) == m_m.x(x2) || m_m.y(y1) == m_m.y(y2))) {
            // Straight lines as pixel boxes: exact ends, no pen rounding.
            const int xa = m_m.x(std::min(x1, x2)), xb = m_m.x(std::max(x1, x2));
            const int ya = m_m.y(std::min(y1, y2)), yb = m_m.y(std::max(y1, y2));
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

// A line through the days of a series, skipping days without a value; the first value alone is
// a dot, so a window of one day still shows it.
inline void seriesLine(Canvas& c, const DayGeometry& g, std::span<const double> values, const QColor& colour,
                       const std::function<double(double)>& y, Qt::PenStyle style = Qt::SolidLine, int thickness = 1) {
    bool havePrevious = false;
    double previous = 0;
    for (std::size_t n = 0; n < values.size(); ++n) {
        const double v = values[n];
        if (v != v) {
            havePrevious = false;
            continue;
        }
        const double xc = g.centre(static_cast<double>(n + 1));
        const double yv = y(v);
        if (havePrevious)
            c.line(xc - g.spacing, previous, xc, yv, colour, style, thickness);
        else
            c.line(xc, yv, xc, yv, colour, Qt::SolidLine, thickness);
        previous = yv;
        havePrevious = true;
    }
}

}  // namespace hf
