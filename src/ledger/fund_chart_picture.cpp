/*
 * Draws the fund-history chart with Qt. drawFundSurface paints the plotting area in twips, a
 * dotted grid and three 51-point series, through whatever transform the painter carries.
 * renderFundSurface sizes an image for a given number of twips per pixel and scales the painter to
 * match. renderFundChartPicture draws the whole window at 15 twips per pixel: the title, the
 * surface, the dates, the legend, the notice and a return-button frame, all placed from the layout
 * constants.
 */
#include "ledger/fund_chart_picture.h"

#include <QFont>
#include <QPen>
#include <QTransform>
#include <cmath>

#include "ledger/fund_chart_layout.h"
#include "shell/fonts.h"
#include "shell/palette.h"

namespace hf::ledger {
namespace {

using namespace palette;

}  // namespace

void drawFundSurface(QPainter& painter, const FundChartData& data) {
    // The painter's state is saved so the caller gets back its transform, pen and hints.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRect(0, 0, kFundSurfaceWidth, kFundSurfaceHeight), kLightGrey);
    QPen pen(kBlack);
    // A cosmetic pen stays one device pixel wide at any scale.
    pen.setCosmetic(true);
    pen.setWidth(1);
    painter.setPen(pen);
    // Each dash of the grid covers the device pixels from its start up to, not including, its
    // end, as a line of the surface does; at screen size the 10-twip dashes become dots.
    const QTransform toDevice = painter.worldTransform();
    // The grid is drawn in device pixels, with each dash end mapped and rounded by hand.
    painter.setWorldTransform(QTransform());
    for (int x = 200; x <= 10000; x += 200)
        for (int y = 20; y <= 4500; y += 20) {
            const QPointF a = toDevice.map(QPointF(x, y));
            const QPointF b = toDevice.map(QPointF(x, y + 10));
            const int px = static_cast<int>(std::lround(a.x()));
            const int y1 = static_cast<int>(std::lround(a.y()));
            const int y2 = static_cast<int>(std::lround(b.y()));
            // Example at 15 twips per pixel: a dash from 20 to 30 maps to rows 1.33 and 2.0, which
            // round to 1 and 2, so only row 1 is drawn; a dash whose ends round to the same row is
            // skipped.
            if (y2 > y1) painter.drawLine(px, y1, px, y2 - 1);
        }
    painter.setWorldTransform(toDevice);

    const FundChartPoints p = fundChartPoints(data);
    const struct {
        const std::array<int, 51>* ys;
        QColor colour;
    } series[] = {{&p.cash, kBlue}, {&p.total, kRed}, {&p.stock, kYellow}};
    // Point 0 is never drawn. At each step all three series get a segment, with stock drawn last
    // over the others.
    for (int i = 2; i <= 50; ++i)
        for (const auto& s : series) {
            pen.setColor(s.colour);
            painter.setPen(pen);
            painter.drawLine(200 * (i - 1), (*s.ys)[i - 1], 200 * i, (*s.ys)[i]);
        }
    painter.restore();
}

QImage renderFundSurface(const FundChartData& data, double twipsPerPixel) {
    // Adding 0.5 rounds the surface size to the nearest whole pixel.
    QImage image(static_cast<int>(kFundSurfaceWidth / twipsPerPixel + 0.5),
                 static_cast<int>(kFundSurfaceHeight / twipsPerPixel + 0.5), QImage::Format_RGB32);
    image.fill(bgrColor(kLightGrey));
    QPainter painter(&image);
    painter.scale(1.0 / twipsPerPixel, 1.0 / twipsPerPixel);
    drawFundSurface(painter, data);
    return image;
}

QImage renderFundChartPicture(const FundChartData& data) {
    namespace L = fundChartLayout;
    constexpr double k = 15.0;  // twips per pixel
    // Example: 300 twips gives 20 pixels.
    auto px = [](double twips) { return static_cast<int>(std::lround(twips / k)); };
    auto rect = [&](const L::Box& b) { return QRect(px(b.x), px(b.y), px(b.width), px(b.height)); };
    QImage image(px(L::kWindowWidth), px(L::kWindowHeight), QImage::Format_RGB32);
    image.fill(bgrColor(kLightGrey));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, true);

    painter.setPen(kRed);
    painter.setFont(screenFont(kSongTi, L::kTitlePoints, true));
    painter.drawText(rect(L::kTitle), Qt::AlignCenter, QString::fromUtf8(L::kTitleText));

    painter.save();
    // The translation is in pixels and set before the scale, so the surface keeps its own twip
    // coordinates starting from its box.
    painter.translate(px(L::kSurface.x), px(L::kSurface.y));
    painter.scale(1.0 / k, 1.0 / k);
    drawFundSurface(painter, data);
    painter.restore();

    painter.setPen(kBlack);
    painter.setFont(screenFont(kSongTi, L::kLabelPoints));
    painter.drawText(rect(L::kStartDate), Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(data.startDate));
    painter.drawText(rect(L::kEndDate), Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(data.endDate));

    for (const auto& l : L::kLegend) {
        painter.setPen(QPen(QColor(l.colour), 2));
        const int y = px(l.y + L::kLegendLineBelowTop);
        painter.drawLine(px(L::kLegendLineFrom), y, px(L::kLegendLineTo), y);
        painter.setPen(kBlack);
        painter.drawText(rect({L::kLegendLabelX, l.y, L::kLegendLabelWidth, L::kLegendLabelHeight}),
                         Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(l.caption));
    }
    painter.setPen(kNavy);
    painter.setFont(screenFont(kSongTi, L::kNoticePoints));
    painter.drawText(rect(L::kNotice), Qt::AlignLeft | Qt::TextWordWrap, QString::fromUtf8(L::kNoticeText));

    // The return button: its frame and caption where the screen puts the button.
    const QRect back = rect(L::kBack);
    painter.setPen(kGrey);
    // The frame is shrunk by one pixel so its right and bottom edges stay inside the button's box.
    painter.drawRect(back.adjusted(0, 0, -1, -1));
    painter.setPen(kBlack);
    painter.setFont(screenFont(kSongTi, L::kBackPoints, true));
    painter.drawText(back, Qt::AlignCenter, QString::fromUtf8(L::kBackCaption));
    return image;
}

}  // namespace hf::ledger
