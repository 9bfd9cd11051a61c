#include "chart/render/chart_picture.h"

#include <QPainter>
#include <QPainterPath>

#include "chart/render/chart_painter.h"
#include "shell/render/fonts.h"
#include "shell/render/text_fit.h"
#include "shell/render/twips.h"

namespace hf {
namespace chart_layout {
QFont titleFont() { return screenFont(kSongTi, kTitlePoints, true); }
QFont nameFont() { return screenFont(kSongTi, kNamePoints, true); }
QFont codeFont() { return screenFont(kSongTi, kCodePoints); }
QFont exitFont() { return screenFont(kSongTi, kExitPoints); }
QFont toolFont() { return screenFont(kSongTi, kToolPoints); }
QFont statusFont() { return screenFont(kSongTi, kStatusPoints, true); }
QFont cellFont(const PanelCell& cell) { return screenFont(kSongTi, cell.points, cell.bold); }
int cellHeight(const PanelCell& cell) { return cell.points >= kLargeCellPoints ? kLargeCellHeight : kCellHeight; }
Box captionBox(const PanelCell& cell) { return {cell.captionX, cell.y, cell.valueX - cell.captionX, cellHeight(cell)}; }
Box valueBox(const PanelCell& cell) { return {cell.valueX, cell.y, cell.valueWidth, cellHeight(cell)}; }

}  // namespace chart_layout

namespace {

// The pixels a widget placed at the box covers (twips::rect at one pixel per 15 twips).
QRect pixelRect(const TwipMapper& map, const Box& b) {
    return QRect(map.x(b.x), map.y(b.y), map.x(b.width), map.y(b.height));
}

// A one-line text in its box, fitted to the box's width as the screen's label fits it (smaller,
// then ending in "…"), so that a wide value never runs into the next caption.
void drawText(QPainter& p, const QFont& font, const QColor& colour, const Box& b, const QString& text, double dpr) {
    const auto device = [dpr](double t) { return t / twips::kTwipsPerPixel * dpr; };
    const QRectF r(device(b.x), device(b.y), device(b.width), device(b.height));
    const FittedText fitted = fitOneLine(font, text, r.width());
    p.setFont(fitted.font);
    p.setPen(colour);
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, fitted.text);
}

// A picture button of the bottom row: a raised face with a triangle pointing as the screen's
// button does (left and right for the windows, up and down for the stocks).
void drawArrowButton(QPainter& p, const TwipMapper& m, const Box& b, Qt::ArrowType arrow) {
    using namespace chart_layout;
    const QRect r = m.box(b.x, b.y, b.right(), b.bottom());
    p.fillRect(r, kArrowFaceColour);
    p.setPen(kArrowEdgeColour);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    const QPointF c = QRectF(r).center();
    const double s = r.height() / kArrowSizeDivisor;
    // Tip, then the two ends of the base, for a triangle pointing right; turned for the others.
    const QPointF points[3] = {{s, 0}, {-s, -s}, {-s, s}};
    const int quarterTurns = arrow == Qt::DownArrow ? 1 : arrow == Qt::LeftArrow ? 2 : arrow == Qt::UpArrow ? 3 : 0;
    QPainterPath path;
    for (int i = 0; i < 3; ++i) {
        QPointF q = points[i];
        for (int t = 0; t < quarterTurns; ++t) q = QPointF(-q.y(), q.x());
        if (i == 0)
            path.moveTo(c + q);
        else
            path.lineTo(c + q);
    }
    path.closeSubpath();
    p.fillPath(path, bgrColor(chart_layout::kArrowColour));
}

}  // namespace

QImage renderChartScreen(const ChartScreenContent& content, double dpr) {
    using namespace chart_layout;
    const TwipMapper map(dpr);
    QImage image(map.x(kScreenWidth), map.y(kScreenHeight), QImage::Format_RGB32);
    image.fill(bgrColor(kScreenBackground));
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // Fonts are sized in points for a 96 dpi screen; the image is measured in device pixels.
    auto scaled = [dpr](QFont f) {
        f.setPixelSize(static_cast<int>(std::lround(f.pointSizeF() * 96.0 / 72.0 * dpr)));
        return f;
    };
    drawText(p, scaled(titleFont()), kTitleColour, kTitleBox, kTitle, dpr);
    drawText(p, scaled(nameFont()), kNameColour, kNameBox, content.name, dpr);
    for (const PanelCell& cell : panelCells()) {
        const QFont font = scaled(cellFont(cell));
        drawText(p, font, cell.captionColour, captionBox(cell), QString::fromUtf8(cell.caption), dpr);
        drawText(p, font, kValueColour, valueBox(cell),
                 QString::fromStdString(content.texts[static_cast<size_t>(cell.index)]), dpr);
    }
    for (const Rule& r : panelRules()) p.fillRect(map.box(r.x1, r.y1, r.x2, r.y2), bgrColor(kRuleColour));

    p.save();
    p.translate(map.x(kArea.x), map.y(kArea.y));
    if (content.frame) {
        paintChartArea(p, map, *content.frame);
    } else {
        paintChartArea(p, map, content.days, content.screeningSide);
    }
    p.restore();

    for (const PictureButton& b : pictureButtons()) drawArrowButton(p, map, b.box, b.arrow);
    for (const ToolButton& t : toolButtons()) {
        const QRect r = pixelRect(map, t.box);
        const bool pressed = t.tool == ChartTool::Adjusted && content.adjusted;
        p.fillRect(r, pressed ? kToolPressedColour : kToolFaceColour);
        p.setPen(kToolEdgeColour);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(kToolTextColour);
        p.setFont(scaled(toolFont()));
        const QString caption = t.tool == ChartTool::Period
                                    ? QString::fromUtf8(periodCaption(content.period).data(),
                                                        static_cast<qsizetype>(periodCaption(content.period).size()))
                                    : QString::fromUtf8(t.caption);
        p.drawText(r, Qt::AlignCenter, caption);
    }
    drawText(p, scaled(cellFont(panelCells().front())), kNoticeColour, kNoticeBox, content.notice, dpr);
    drawText(p, scaled(statusFont()), kStatusColour, kStatusBox, content.status, dpr);
    p.fillRect(pixelRect(map, kCodeBox), bgrColor(kCodeBoxColour));
    const Box codeText{kCodeBox.x + kCodeTextLeft, kCodeBox.y, kCodeBox.width - kCodeTextLeft - kCodeTextRight,
                       kCodeBox.height};
    drawText(p, scaled(codeFont()), kCodeColour, codeText, content.code, dpr);
    const QRect exitBox = pixelRect(map, kExitBox);
    p.fillRect(exitBox, bgrColor(kExitColour));
    p.setPen(kExitTextColour);
    p.drawRect(exitBox.adjusted(0, 0, -1, -1));
    p.setFont(scaled(exitFont()));
    p.drawText(exitBox, Qt::AlignCenter, QString::fromUtf8(kExitCaption));
    p.end();
    image.setDevicePixelRatio(dpr);
    return image;
}

}  // namespace hf
