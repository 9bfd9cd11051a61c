#include "chart/render/chart_picture.h"

#include <QPainter>
#include <QPainterPath>

#include "chart/render/chart_painter.h"
#include "shell/render/fonts.h"
#include "shell/render/text_fit.h"
#include "shell/render/twips.h"

namespace hf {
namespace chart_layout {
namespace {

using namespace palette;
constexpr double kUpper = 10.5;
constexpr double kBottom = 12;

const PanelCell kCells[] = {
    // Upper block: three rows of six columns.
    {6, "参考价", 120, 840, 720, 1020, kUpper, true, kDarkRed},
    {9, "高价3", 2160, 2760, 720, 1140, kUpper, true, kDarkRed},
    {12, "高价6", 3960, 4560, 720, 1140, kUpper, true, kDarkRed},
    {15, "高价10", 5760, 6480, 720, 1260, kUpper, true, kDarkRed},
    {18, "高价20", 7800, 8520, 720, 1260, kUpper, true, kDarkRed},
    {21, "高价30", 9840, 10560, 720, 1260, kUpper, true, kDarkRed},
    {7, "涨跌率", 120, 840, 1080, 1020, kUpper, true, kDarkRed},
    {10, "焦点3", 2160, 2760, 1080, 1140, kUpper, true, kDarkRed},
    {13, "焦点6", 3960, 4560, 1080, 1140, kUpper, true, kDarkRed},
    {16, "焦点10", 5760, 6480, 1080, 1260, kUpper, true, kDarkRed},
    {19, "焦点20", 7800, 8520, 1080, 1260, kUpper, true, kDarkRed},
    {22, "焦点30", 9840, 10560, 1080, 1260, kUpper, true, kDarkRed},
    {8, "反转数", 120, 840, 1440, 1020, kUpper, true, kDarkRed},
    {11, "低价3", 2160, 2760, 1440, 1140, kUpper, true, kDarkRed},
    {14, "低价6", 3960, 4560, 1440, 1140, kUpper, true, kDarkRed},
    {17, "低价10", 5760, 6480, 1440, 1260, kUpper, true, kDarkRed},
    {20, "低价20", 7800, 8520, 1440, 1260, kUpper, true, kDarkRed},
    {23, "低价30", 9840, 10560, 1440, 1260, kUpper, true, kDarkRed},
    // Day row.
    {0, "日期", 60, 600, 1725, 1000, kUpper, false, kDarkRed},
    {1, "开盘", 1620, 2160, 1725, 1120, kUpper, false, kDarkRed},
    {2, "最高", 3300, 3840, 1725, 1060, kUpper, false, kDarkRed},
    {3, "最低", 4920, 5400, 1725, 1060, kUpper, false, kDarkRed},
    {4, "收盘", 6480, 6960, 1725, 1060, kUpper, false, kDarkRed},
    {30, "均价", 8040, 8520, 1725, 1180, kUpper, false, kDarkRed},
    {5, "成交量", 9720, 10440, 1725, 1400, kUpper, false, kDarkRed},
    // Bottom row.
    {24, "ED3", 840, 1560, 6750, 930, kBottom, false, kRed},
    {25, "ED6", 2505, 3240, 6750, 940, kBottom, false, kRed},
    {26, "ED10", 4200, 5040, 6750, 990, kBottom, false, kRed},
    {27, "ED20", 6045, 6840, 6750, 1060, kBottom, false, kRed},
    {28, "ED30", 7920, 8760, 6750, 830, kBottom, false, kRed},
    {29, "量比：", 9600, 10200, 6750, 830, kBottom, false, kRed},
};

const Rule kRules[] = {
    {0, 0, kScreenWidth, 0},       {0, 480, kScreenWidth, 480},   {0, 1680, kScreenWidth, 1680},
    {0, 1930, kScreenWidth, 1930}, {0, 7080, kScreenWidth, 7080}, {1920, 480, 1920, 1680},
};

}  // namespace

const PictureButton kButtons[] = {
    {"Command5", {0, 6720, 495, 375}, Qt::LeftArrow, ""},
    {"Command6", {11040, 6720, 495, 375}, Qt::RightArrow, ""},
    {"Command4", {7920, 7200, 495, 375}, Qt::UpArrow, "前一股票"},
    {"Command3", {9600, 7200, 495, 375}, Qt::DownArrow, "下一股票"},
};

const ToolButton kTools[] = {
    {ChartTool::LowerPane, "CommandPane", "副图", "副图指标 MACD/KDJ/RSI（F5）", {120, 7200, 720, 375}},
    {ChartTool::PriceLines, "CommandLines", "主图", "主图指标 焦点线/均线/布林线（F6）", {900, 7200, 720, 375}},
    {ChartTool::Adjusted, "CommandAdjusted", "复权", "前复权/不复权（F7）", {1680, 7200, 720, 375}},
    {ChartTool::Watch, "CommandWatch", "自选", "加入或删除自选股（Insert/Delete）", {2460, 7200, 720, 375}},
    {ChartTool::SavePicture, "CommandSave", "存图", "保存图形为PNG文件（F8）", {3240, 7200, 720, 375}},
    {ChartTool::Period, "CommandPeriod", "日线", "日线/周线/月线（F9）", {4020, 7200, 720, 375}},
};

std::span<const PanelCell> panelCells() { return kCells; }
std::span<const ToolButton> toolButtons() { return kTools; }
std::span<const PictureButton> pictureButtons() { return kButtons; }
std::span<const Rule> panelRules() { return kRules; }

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
    const double s = r.height() / 4.0;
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
    p.translate(map.x(kAreaX), map.y(kAreaY));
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
    p.drawText(exitBox, Qt::AlignCenter, QStringLiteral("退出"));
    p.end();
    image.setDevicePixelRatio(dpr);
    return image;
}

}  // namespace hf
