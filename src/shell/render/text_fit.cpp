#include "shell/render/text_fit.h"

#include <QFontMetricsF>
#include <cmath>

namespace hf {
namespace {

// The font at a fraction of its size, whether it was given in points or in pixels.
QFont scaledFont(const QFont& font, double scale) {
    QFont f = font;
    if (font.pointSizeF() > 0)
        f.setPointSizeF(font.pointSizeF() * scale);
    else
        f.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pixelSize() * scale))));
    return f;
}

}  // namespace

FittedText fitOneLine(const QFont& font, const QString& text, double room) {
    QFont f = font;
    for (double scale = 0.92; QFontMetricsF(f).horizontalAdvance(text) > room && scale >= 2.0 / 3.0; scale *= 0.92)
        f = scaledFont(font, scale);
    if (QFontMetricsF(f).horizontalAdvance(text) <= room) return {f, text};
    return {f, QFontMetricsF(f).elidedText(text, Qt::ElideRight, room)};
}

}  // namespace hf
