#include "ledger/fund_chart_picture.h"

#include <QFont>
#include <QPen>
#include <QTransform>
#include <cmath>

#include "shell/fonts.h"
#include "shell/palette.h"

namespace hf::ledger {
namespace {

using namespace palette;

}  // namespace

void drawFundSurface(QPainter& painter, const FundChartData& data) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRect(0, 0, kFundSurfaceWidth, kFundSurfaceHeight), kLightGrey);
    QPen pen(kBlack);
    pen.setCosmetic(true);
    pen.setWidth(1);
    painter.setPen(pen);
    // Each dash of the grid covers the device pixels from its start up to, not including, its
    // end, as a line of the surface does; at screen size the 10-twip dashes become dots.
    const QTransform toDevice = painter.worldTransform();
    painter.setWorldTransform(QTransform());
    for (int x = 200; x <= 10000; x += 200)
        for (int y = 20; y <= 4500; y += 20) {
            const QPointF a = toDevice.map(QPointF(x, y));
            const QPointF b = toDevice.map(QPointF(x, y + 10));
            const int px = static_cast<int>(std::lround(a.x()));
            const int y1 = static_cast<int>(std::lround(a.y()));
            const int y2 = static_cast<int>(std::lround(b.y()));
            if (y2 > y1) painter.drawLine(px, y1, px, y2 - 1);
        }
    painter.setWorldTransform(toDevice);

    const FundChartPoints p = fundChartPoints(data);
    const struct {
        const std::array<int, 51>* ys;
        QColor colour;
    } series[] = {{&p.cash, kBlue}, {&p.total, kRed}, {&p.stock, kYellow}};
    for (int i = 2; i <= 50; ++i)
        for (const auto& s : series) {
            pen.setColor(s.colour);
            painter.setPen(pen);
            painter.drawLine(200 * (i - 1), (*s.ys)[i - 1], 200 * i, (*s.ys)[i]);
        }
    painter.restore();
}

QImage renderFundSurface(const FundChartData& data, double twipsPerPixel) {
    QImage image(static_cast<int>(kFundSurfaceWidth / twipsPerPixel + 0.5),
                 static_cast<int>(kFundSurfaceHeight / twipsPerPixel + 0.5), QImage::Format_RGB32);
    image.fill(bgrColor(kLightGrey));
    QPainter painter(&image);
    painter.scale(1.0 / twipsPerPixel, 1.0 / twipsPerPixel);
    drawFundSurface(painter, data);
    return image;
}

QImage renderFundChartPicture(const FundChartData& data) {
    constexpr double k = 15.0;  // twips per pixel
    auto px = [](double twips) { return static_cast<int>(twips / k + 0.5); };
    QImage image(px(11400), px(6400), QImage::Format_RGB32);
    image.fill(bgrColor(kLightGrey));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, true);

    painter.setPen(kRed);
    painter.setFont(screenFont(kSongTi, 15, true));
    painter.drawText(QRect(px(360), px(60), px(10300), px(400)), Qt::AlignCenter, QStringLiteral("资 金 走 势 图"));

    painter.save();
    painter.translate(px(360), px(480));
    painter.scale(1.0 / k, 1.0 / k);
    drawFundSurface(painter, data);
    painter.restore();

    painter.setPen(kBlack);
    painter.setFont(screenFont(kSongTi, 10.5));
    painter.drawText(QRect(px(360), px(5130), px(1500), px(300)), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::fromStdString(data.startDate));
    painter.drawText(QRect(px(10080), px(5130), px(1200), px(300)), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::fromStdString(data.endDate));

    const struct {
        const char* label;
        QColor colour;
        double y;
    } legend[] = {{"总资金", kRed, 5460},
                  {"股票市值", kYellow, 5700},
                  {"帐户现金", kBlue, 5940}};
    for (const auto& l : legend) {
        painter.setPen(QPen(l.colour, 2));
        painter.drawLine(px(8400), px(l.y + 120), px(9000), px(l.y + 120));
        painter.setPen(kBlack);
        painter.drawText(QRect(px(9120), px(l.y), px(1500), px(240)), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::fromUtf8(l.label));
    }
    painter.setPen(kNavy);
    painter.setFont(screenFont(kSongTi, 9));
    painter.drawText(QRect(px(360), px(5460), px(6000), px(600)), Qt::AlignLeft | Qt::TextWordWrap,
                     QStringLiteral("注：资金走势图为参考功能，可能出现不可预见的问题。"));
    return image;
}

}  // namespace hf::ledger
