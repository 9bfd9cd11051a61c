#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <cmath>
#include <cstdint>

#include "base/box.h"
#include "shell/render/palette.h"

// Screen geometry is designed in twips (1/1440 inch): 15 twips make one pixel at 96 dpi.
// Positions and sizes stay in twips in the code and pass through these helpers.
namespace hf::twips {

inline constexpr double kTwipsPerPixel = 15.0;

inline int px(double twips) { return static_cast<int>(std::lround(twips / kTwipsPerPixel)); }
inline double toTwips(double pixels) { return pixels * kTwipsPerPixel; }
inline QPoint point(double x, double y) { return QPoint(px(x), px(y)); }
inline QSize size(double w, double h) { return QSize(px(w), px(h)); }
inline QRect rect(double x, double y, double w, double h) { return QRect(point(x, y), size(w, h)); }
inline QRect rect(const Box& b) { return rect(b.x, b.y, b.width, b.height); }

// The radius of a curve's only point, drawn as a dot so that a one-day curve stays visible.
inline constexpr int kLoneDotRadius = 45;

}  // namespace hf::twips
