#include "ledger/render/fund_chart_picture.h"

#include <QFont>
#include <QPen>
#include <QTransform>
#include <cmath>

#include "ledger/render/fund_chart_layout.h"
#include "shell/render/fonts.h"
#include "shell/render/palette.h"
#include "shell/render/twips.h"

namespace hf::ledger {
namespace {

using namespace palette;

// A grey rule at each step of the amount scale with its amount above it at the left edge.
void drawScale(QPainter& painter, const FundChartAxis& axis) {
    namespace L = fundChartLayout;
    QFont font = screenFont(kSongTi, L::kScaleLabelPoints);
    font.setPixelSize(L::kScaleLabelHeight);
    painter.setFont(font);
    QPen rule(kSilver);
    rule.setCosmetic(true);
    for (double v : axis.ticks()) {
        const int y = fundChartY(axis, v);
        painter.setPen(rule);
        painter.drawLine(kFundPointSpacing, y, kFundPointSpacing * kFundNewestPoint, y);
        painter.setPen(kBlack);
        // Above its rule; the top one, which has no room above, below it.
        const int above = y - L::kScaleLabelHeight - L::kScaleLabelGap;
        const int top = above >= 0 ? above : y + L::kScaleLabelGap;
        const QString text = QString::fromStdString(amountText(v));
        const QRect box(L::kScaleLabelX, top, L::kScaleLabelWidth, L::kScaleLabelHeight);
        // On the background colour, so that the dotted grid does not run through the amount.
        painter.fillRect(painter.boundingRect(box, Qt::AlignLeft | Qt::AlignVCenter, text), kLightGrey);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text);
    }
}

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
    namespace L = fundChartLayout;
    for (int x = kFundPointSpacing; x <= kFundPointSpacing * kFundNewestPoint; x += kFundPointSpacing)
        for (int y = L::kGridDashStep; y <= kFundScaleBottom; y += L::kGridDashStep) {
            const QPointF a = toDevice.map(QPointF(x, y));
            const QPointF b = toDevice.map(QPointF(x, y + L::kGridDashLength));
            const int px = static_cast<int>(std::lround(a.x()));
            const int y1 = static_cast<int>(std::lround(a.y()));
            const int y2 = static_cast<int>(std::lround(b.y()));
            if (y2 > y1) painter.drawLine(px, y1, px, y2 - 1);
        }
    painter.setWorldTransform(toDevice);

    drawScale(painter, fundChartAxis(data));

    // Only the points that hold a row: a lone row is a dot, more rows are joined by lines.
    const FundChartPoints p = fundChartPoints(data);
    const struct {
        const std::array<int, 51>* ys;
        QColor colour;
    } series[] = {{&p.cash, kBlue}, {&p.total, kRed}, {&p.stock, kGold}};
    pen.setWidth(fundChartLayout::kCurvePixels);
    for (const auto& s : series) {
        pen.setColor(s.colour);
        painter.setPen(pen);
        if (p.first == kFundNewestPoint) {
            painter.setBrush(s.colour);
            painter.drawEllipse(QPoint(kFundPointSpacing * kFundNewestPoint, (*s.ys)[kFundNewestPoint]),
                                twips::kLoneDotRadius, twips::kLoneDotRadius);
            painter.setBrush(Qt::NoBrush);
        }
        for (int i = p.first + 1; i <= kFundNewestPoint; ++i)
            painter.drawLine(kFundPointSpacing * (i - 1), (*s.ys)[i - 1], kFundPointSpacing * i, (*s.ys)[i]);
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
    namespace L = fundChartLayout;
    using twips::px, twips::rect;
    QImage image(px(L::kWindowWidth), px(L::kWindowHeight), QImage::Format_RGB32);
    image.fill(bgrColor(kLightGrey));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, true);

    painter.setPen(kRed);
    painter.setFont(screenFont(kSongTi, L::kTitlePoints, true));
    painter.drawText(rect(L::kTitle), Qt::AlignCenter, QString::fromUtf8(L::kTitleText));

    painter.save();
    painter.translate(px(L::kSurface.x), px(L::kSurface.y));
    painter.scale(1.0 / twips::kTwipsPerPixel, 1.0 / twips::kTwipsPerPixel);
    drawFundSurface(painter, data);
    painter.restore();

    painter.setPen(kBlack);
    painter.setFont(screenFont(kSongTi, L::kLabelPoints));
    painter.drawText(rect(L::kStartDate), Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(data.startDate));
    painter.drawText(rect(L::kEndDate), Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(data.endDate));

    for (const auto& l : L::kLegend) {
        painter.setPen(QPen(QColor(l.colour), L::kLegendLinePixels));
        const int y = px(l.y + L::kLegendLineBelowTop);
        painter.drawLine(px(L::kLegendLineFrom), y, px(L::kLegendLineTo), y);
        painter.setPen(kBlack);
        painter.drawText(rect({L::kLegendLabelX, l.y, L::kLegendLabelWidth, L::kLegendLabelHeight}),
                         Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(l.caption));
    }
    painter.setPen(kNavy);
    painter.setFont(screenFont(kSongTi, L::kNoticePoints));
    painter.drawText(rect(L::kNotice), Qt::AlignLeft | Qt::TextWordWrap, QString::fromUtf8(L::kNoticeText));
    // No return button: a picture has nothing to return to.
    return image;
}

}  // namespace hf::ledger
