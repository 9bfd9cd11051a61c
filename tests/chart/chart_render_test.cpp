#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <limits>
#include <vector>

#include "chart/render/chart_painter.h"
#include "chart/render/chart_picture.h"

namespace hf {
namespace {

const QColor kRed(255, 0, 0), kCyan(0, 255, 255), kYellow(255, 255, 0), kMagenta(255, 0, 255), kWhite(255, 255, 255);
const QColor kBackground(0, 0, 0x40), kBorder(0, 0xC0, 0xC0);

// The zones of the chart area as the layout table sets them: the classic one (prices down to
// kBottom) and the one that makes room for a lower pane.
constexpr ChartZones kClassic = chart_layout::kZonesWithoutPane;
constexpr ChartZones kWithPane = chart_layout::kZonesWithPane;
constexpr double kBottom = kClassic.priceBottom;

StockDayRecord day(std::int32_t open, std::int32_t close, std::int32_t volume) {
    StockDayRecord d;
    d.Open = open;
    d.Close = close;
    d.High = 12000;  // every day: top 1200 fen, base 900 fen
    d.Low = 9000;
    d.Volume = volume;
    return d;
}

// Five days: rising, falling, MarkCode 10, ScreenMark, and SignalCode 2 over MarkCode 1 with
// SignalFlag. Indicator values are 0, below the window, so the lines lie on the price bottom.
std::vector<StockDayRecord> knownWindow() {
    std::vector<StockDayRecord> w = {day(10000, 11000, 100), day(11000, 10000, 200), day(10000, 10000, 300),
                                     day(10000, 10500, 400), day(10000, 10500, 500)};
    w[2].MarkCode = 10;
    w[3].ScreenMark = 1;
    w[4].MarkCode = 1;
    w[4].SignalCode = 2;
    w[4].SignalFlag = 1;
    return w;
}

// The device pixel of a twip position at a pixel ratio.
int at(double twips, double dpr) { return static_cast<int>(std::lround(twips / 15.0 * dpr)); }

QColor colourAt(const QImage& image, double x, double y, double dpr) {
    return image.pixelColor(at(x, dpr), at(y, dpr));
}

TEST(ChartRender, ColoursAtComputedPoints) {
    const auto days = knownWindow();
    for (double dpr : {1.0, 2.0}) {
        const QImage query = renderChartArea(days, false, dpr);
        const QImage screening = renderChartArea(days, true, dpr);
        ASSERT_EQ(query.width(), at(chart_layout::kChartWidth, dpr));
        const double k = kBottom / 300.0;
        const double yOpen = kBottom - (1000 - 900) * k, yClose = kBottom - (1100 - 900) * k;
        const double mid = (yOpen + yClose) / 2;
        // Day 1 rising: a red outline (hollow body) from x = 85 to 215.
        EXPECT_EQ(colourAt(query, 85, mid, dpr), kRed) << dpr;
        EXPECT_EQ(colourAt(query, 215, mid, dpr), kRed) << dpr;
        EXPECT_EQ(colourAt(query, 150, mid, dpr), kBackground) << dpr;
        // Its upper shadow from High to Close on the centre line x = 150.
        EXPECT_EQ(colourAt(query, 150, (0 + yClose) / 2, dpr), kRed) << dpr;
        // Day 2 falling: a filled cyan body from x = 275 to 405.
        EXPECT_EQ(colourAt(query, 340, mid, dpr), kCyan) << dpr;
        EXPECT_EQ(colourAt(query, 300, yClose + 30, dpr), kCyan) << dpr;
        // Day 2 volume: filled cyan box from the volume base up; volume 200 of 100..500.
        EXPECT_EQ(colourAt(query, 340, kClassic.volumeBase - 0.25 * kClassic.volumeHeight + 40, dpr), kCyan) << dpr;
        // Day 3 flat: a red body of height 0 at the close.
        EXPECT_EQ(colourAt(query, 530, yOpen, dpr), kRed) << dpr;
        // MarkCode 10: red marker over the whole strip.
        EXPECT_EQ(colourAt(query, 530, 4300, dpr), kRed) << dpr;
        EXPECT_EQ(colourAt(query, 530, 4650, dpr), kRed) << dpr;
        // ScreenMark: a yellow box 4200..4380 only on the screening side.
        EXPECT_EQ(colourAt(screening, 720, 4290, dpr), kYellow) << dpr;
        EXPECT_EQ(colourAt(query, 720, 4290, dpr), kBackground) << dpr;
        EXPECT_EQ(colourAt(screening, 720, 4550, dpr), kBackground) << dpr;
        // SignalCode 2 covers MarkCode 1; SignalFlag covers the lower part from 4400.
        EXPECT_EQ(colourAt(query, 910, 4250, dpr), kYellow) << dpr;
        EXPECT_EQ(colourAt(query, 910, 4600, dpr), kMagenta) << dpr;
        // Indicator values below the window lie on the bottom of the price zone; base line magenta.
        EXPECT_EQ(colourAt(query, 245, kClassic.volumeBase, dpr), kMagenta) << dpr;
        // Borders.
        EXPECT_EQ(colourAt(query, 6000, kClassic.priceBorder, dpr), kBorder) << dpr;
        EXPECT_EQ(colourAt(query, 6000, kClassic.volumeBorder, dpr), kBorder) << dpr;
        // Dash-dot-dot grid line: white pixels and gaps along the first grid line.
        int white = 0, other = 0;
        for (int x = at(1500, dpr); x < at(11000, dpr); ++x)
            (query.pixelColor(x, at(kClassic.grid1, dpr)) == kWhite ? white : other)++;
        EXPECT_GT(white, 100) << dpr;
        EXPECT_GT(other, 50) << dpr;
        // Right of the last day: empty background.
        EXPECT_EQ(colourAt(query, 6000, 500, dpr), kBackground) << dpr;
    }
}

// A suspected ex-rights day (a change that is absent) gets an orange mark just above its high.
TEST(ChartRender, SuspectedExRightsDayMarkedAboveItsHigh) {
    const QColor kOrange(255, 128, 0);
    std::vector<StockDayRecord> days = {day(10000, 11000, 100), day(10000, 10500, 200), day(10000, 10500, 300)};
    days[1].High = 11000;  // 110 fen above the base of 900: below the top of 1200
    days[1].RefPrice = 12.0f;
    days[1].ChangeRate = std::numeric_limits<float>::quiet_NaN();
    const double yHigh = kBottom - (1100 - 900) * (kBottom / 300.0);
    const double markMiddle = yHigh - chart_layout::kSuspectedMarkGap - chart_layout::kSuspectedMarkHeight / 2;
    for (double dpr : {1.0, 2.0}) {
        const QImage marked = renderChartArea(days, false, dpr);
        EXPECT_EQ(colourAt(marked, 340, markMiddle, dpr), kOrange) << dpr;
        EXPECT_EQ(colourAt(marked, 340,
                           yHigh - chart_layout::kSuspectedMarkGap - chart_layout::kSuspectedMarkHeight - 30, dpr),
                  kBackground);
        EXPECT_EQ(colourAt(marked, 150, markMiddle, dpr), kRed) << dpr;  // the first day's shadow only
        days[1].ChangeRate = -12.5f;
        EXPECT_EQ(colourAt(renderChartArea(days, false, dpr), 340, markMiddle, dpr), kBackground) << dpr;
        days[1].ChangeRate = std::numeric_limits<float>::quiet_NaN();
    }
}

TEST(ChartRender, EqualVolumesAndOneDayWindow) {
    std::vector<StockDayRecord> one = {day(10000, 11000, 700)};
    one[0].FocusPrice3 = 11.0f;
    const QImage image = renderChartArea(one, false, 1.0);
    // kv = 1: the volume box has height 0 on the volume base.
    EXPECT_EQ(colourAt(image, 150, kClassic.volumeBase, 1.0), kMagenta);  // base dot over it
    EXPECT_EQ(colourAt(image, 100, kClassic.volumeBase, 1.0), kRed);
    EXPECT_EQ(colourAt(image, 100, kClassic.volumeBase - 60, 1.0), kBackground);
    // The FocusPrice3 dot in white at the centre line.
    EXPECT_EQ(colourAt(image, 150, kBottom - 200 * (kBottom / 300.0), 1.0), kWhite);
}

// A focus line starts on the first day its level exists: no line rises from the bottom edge
// over the first days of a history; a day without the level leaves a gap.
TEST(ChartRender, FocusLinesStartWhereTheLevelExists) {
    std::vector<StockDayRecord> w = {day(10000, 11000, 100), day(10000, 11000, 200), day(10000, 11000, 300),
                                     day(10000, 11000, 400), day(10000, 11000, 500)};
    for (std::size_t i : {2u, 3u}) w[i].FocusPrice10 = 10.5f;
    w[4].FocusPrice10 = std::numeric_limits<float>::quiet_NaN();
    const QImage image = renderChartArea(w, false, 1.0);
    const double y = kBottom - (1050 - 900) * (kBottom / 300.0);
    for (double x : {150.0, 340.0, 245.0, 435.0})  // days 1 and 2 and between: nothing at the bottom
        EXPECT_NE(colourAt(image, x, kBottom - 10, 1.0), kCyan) << x;
    EXPECT_NE(colourAt(image, 530, (kBottom + y) / 2, 1.0), kCyan);  // no rise into day 3
    EXPECT_EQ(colourAt(image, 530, y, 1.0), kCyan);                  // day 3's dot
    EXPECT_EQ(colourAt(image, 625, y, 1.0), kCyan);                  // joined to day 4
    EXPECT_NE(colourAt(image, 815, y, 1.0), kCyan);                  // none towards day 5
}

TEST(ChartRender, ValuesFarAboveTheWindowLeaveThePictureSteep) {
    // A FocusPrice10 far above the window: the line from day 1 rises almost straight up from
    // day 2's centre line and leaves the area; nothing is drawn across the price zone between.
    for (float huge : {1e9f, 1e30f, std::numeric_limits<float>::infinity()}) {
        std::vector<StockDayRecord> w = {day(10000, 11000, 100), day(10000, 11000, 200)};
        w[0].FocusPrice10 = 10.0f;
        w[1].FocusPrice10 = huge;
        const QImage image = renderChartArea(w, false, 1.0);
        const double y1 = kBottom - (1000 - 900) * (kBottom / 300.0);
        EXPECT_EQ(colourAt(image, 150, y1, 1.0), kCyan) << huge;
        EXPECT_NE(colourAt(image, 245, y1 / 2, 1.0), kCyan) << huge;
        EXPECT_NE(colourAt(image, 300, y1 / 4, 1.0), kCyan) << huge;
    }
}

TEST(ChartRender, EmptyWindowAndScreenPicture) {
    const QImage empty = renderChartArea({}, false, 1.0);
    EXPECT_EQ(colourAt(empty, 500, 500, 1.0), kBackground);
    EXPECT_EQ(colourAt(empty, 500, kClassic.priceBorder, 1.0), kBorder);

    ChartScreenContent content;
    const auto days = knownWindow();
    content.days = days;
    const QImage screen = renderChartScreen(content, 1.0);
    EXPECT_EQ(screen.width(), at(chart_layout::kScreenWidth, 1.0));
    const int areaY = chart_layout::kArea.y;
    EXPECT_EQ(screen.pixelColor(at(100, 1), at(areaY + 1000, 1)), kBackground);
    EXPECT_EQ(screen.pixelColor(at(340, 1), at(areaY + 1430, 1)), kCyan);
    EXPECT_EQ(screen.pixelColor(at(3000, 1), at(480, 1)), kRed);  // panel rule
}

// Values far wider than their cells, and a long status line: each stays inside its own box, so
// nothing of it reaches the next caption or the buttons beside it (on the peach screen, black
// value ink is the only ink with little red; the red status text the only red one).
TEST(ChartRender, WideValuesStayInsideTheirCells) {
    ChartScreenContent content;
    for (std::string& t : content.texts) t = "-1234567890123.45";
    content.status = QStringLiteral("没有找到该股票没有找到该股票没有找到该股票没有找到该股票");
    const auto cells = chart_layout::panelCells();
    for (double dpr : {1.0, 2.0}) {
        const QImage screen = renderChartScreen(content, dpr);
        const auto inkBetween = [&](double x1, double x2, double y1, double y2, auto isInk) {
            int ink = 0;
            for (int x = at(x1, dpr); x < std::min(at(x2, dpr), screen.width()); ++x)
                for (int y = at(y1, dpr); y < at(y2, dpr); ++y) ink += isInk(screen.pixelColor(x, y));
            return ink;
        };
        const auto valueInk = [](const QColor& c) { return c.red() < 150; };
        for (const auto& cell : cells) {
            SCOPED_TRACE(testing::Message() << "cell " << cell.index << " dpr " << dpr);
            // The next cell of the row: its caption begins where this value must have ended.
            double limit = chart_layout::kScreenWidth;
            for (const auto& other : cells)
                if (other.y == cell.y && other.captionX > cell.captionX) limit = std::min<double>(limit, other.valueX);
            const double right = cell.valueX + cell.valueWidth;
            const double top = cell.y, bottom = cell.y + chart_layout::cellHeight(cell);
            for (const auto& b : chart_layout::pictureButtons())  // the later-window button beside 量比
                if (b.box.x >= right && b.box.y < bottom && b.box.bottom() > top)
                    limit = std::min<double>(limit, b.box.x);
            EXPECT_GT(inkBetween(cell.valueX, right, top, bottom, valueInk), 0);  // the value is drawn
            EXPECT_EQ(inkBetween(right + 15 / dpr, limit, top, bottom, valueInk), 0);
        }
        const auto& box = chart_layout::kStatusBox;
        const auto statusInk = [](const QColor& c) { return c.red() > 200 && c.green() < 120; };
        EXPECT_GT(inkBetween(box.x, box.right(), box.y, box.bottom(), statusInk), 0);
        EXPECT_EQ(inkBetween(box.right() + 15 / dpr, chart_layout::kCodeBox.x, box.y, box.bottom(), statusInk), 0);
    }
}

TEST(ChartRender, LowerPaneAtComputedPoints) {
    const auto days = knownWindow();
    // MACD bars 2, −2, 0, 1, −1: the largest size 2 spans half the pane between its margins
    // (3140 .. 4080) from the zero line in its middle (3610), 235 twips per unit.
    const double top = kWithPane.paneTop + chart_layout::kPaneTopMargin;
    const double bottom = kWithPane.paneBottom - chart_layout::kPaneBottomMargin;
    const double zero = (top + bottom) / 2, unit = (bottom - top) / 4;
    const std::vector<double> bars = {2, -2, 0, 1, -1};
    const std::vector<double> none(5, std::numeric_limits<double>::quiet_NaN());
    ChartFrame frame;
    frame.days = days;
    frame.options.pane = LowerPane::Macd;
    frame.series.macd = bars;
    frame.series.dif = none;
    frame.series.dea = none;
    for (double dpr : {1.0, 2.0}) {
        const QImage image = renderChartArea(frame, dpr);
        EXPECT_EQ(colourAt(image, 150, zero - 100, dpr), kRed) << dpr;             // day 1 up
        EXPECT_EQ(colourAt(image, 340, zero + 2 * unit - 20, dpr), kCyan) << dpr;  // day 2 down
        EXPECT_EQ(colourAt(image, 150, zero + 100, dpr), kBackground) << dpr;      // nothing below day 1's zero
        EXPECT_EQ(colourAt(image, 720, zero - unit + 20, dpr), kRed) << dpr;       // day 4 half as high
        EXPECT_EQ(colourAt(image, 720, zero - unit - 40, dpr), kBackground) << dpr;
        // The zones make room: three borders; the marker strip stays.
        EXPECT_EQ(colourAt(image, 5000, kWithPane.priceBorder, dpr), kBorder) << dpr;
        EXPECT_EQ(colourAt(image, 5000, kWithPane.volumeBorder, dpr), kBorder) << dpr;
        EXPECT_EQ(colourAt(image, 5000, kWithPane.paneBorder, dpr), kBorder) << dpr;
        EXPECT_EQ(colourAt(image, 530, 4300, dpr), kRed) << dpr;  // MarkCode 10 of day 3
        // Candles in the smaller price zone: day 2 falls from 1100 to 1000 fen.
        const double k = kWithPane.priceBottom / 300.0;
        EXPECT_EQ(colourAt(image, 300, kWithPane.priceBottom - (1050 - 900) * k, dpr), kCyan) << dpr;
    }
    // KDJ on a fixed 0 .. 100 scale: K = 50 on the middle of the pane between its margins.
    const std::vector<double> fifty(5, 50.0);
    frame.options.pane = LowerPane::Kdj;
    frame.series.k = fifty;
    frame.series.d = none;
    frame.series.j = none;
    const QImage kdj = renderChartArea(frame, 1.0);
    EXPECT_EQ(colourAt(kdj, 500, zero, 1.0), kWhite);
    EXPECT_EQ(colourAt(kdj, 500, zero - 30, 1.0), kBackground);
}

TEST(ChartRender, MovingAveragesInThePriceZone) {
    const auto days = knownWindow();
    // MA5 at 10.50 yuan = 1050 fen: y = bottom − (1050 − 900) × bottom / 300.
    const std::vector<double> ma5 = {10.5, 10.5, 10.5, 10.5, 10.5};
    const std::vector<double> none(5, std::numeric_limits<double>::quiet_NaN());
    ChartFrame frame;
    frame.days = days;
    frame.options.priceLines = PriceLines::MovingAverages;
    frame.series.ma = {ma5, none, none, none};
    const QImage image = renderChartArea(frame, 1.0);
    const double y = kBottom - 150 * (kBottom / 300.0);
    EXPECT_EQ(colourAt(image, 435, y, 1.0), kWhite);  // between days 2 and 3
    // The classic focus lines are not drawn: FocusPrice values 0 lie on the bottom.
    EXPECT_NE(colourAt(image, 435, kBottom, 1.0), kWhite);
}

// BOLL bands beyond the window's highs and lows widen the price scale, so the bands stay inside
// the price zone and the crosshair reads the widened scale; the classic lines keep the candles'.
TEST(ChartRender, ShownLinesBeyondTheCandlesWidenThePriceScale) {
    const auto days = knownWindow();  // lows 9.00, highs 12.00
    const std::vector<double> upper(5, 13.0), middle(5, 10.5), lower(5, 8.0);
    ChartFrame frame;
    frame.days = days;
    frame.options.priceLines = PriceLines::Boll;
    frame.series.bollUpper = upper;
    frame.series.bollMid = middle;
    frame.series.bollLower = lower;
    EXPECT_NEAR(*priceAtY(frame, 0), 13.0, 1e-9);
    EXPECT_NEAR(*priceAtY(frame, kBottom), 8.0, 1e-9);
    const QImage image = renderChartArea(frame, 1.0);
    const double k = kBottom / 500;  // twips per fen from 8.00 to 13.00
    EXPECT_EQ(colourAt(image, 435, kBottom - (1300 - 800) * k, 1.0), kYellow);
    EXPECT_EQ(colourAt(image, 435, kBottom - (1050 - 800) * k, 1.0), kWhite);
    EXPECT_EQ(colourAt(image, 435, kBottom - (1300 - 800) * k + 60, 1.0), kBackground);
    // The same bands not shown: the classic scale of the candles.
    frame.options.priceLines = PriceLines::Focus;
    EXPECT_NEAR(*priceAtY(frame, 0), 12.0, 1e-9);
    EXPECT_NEAR(*priceAtY(frame, kBottom), 9.0, 1e-9);
}

TEST(ChartRender, CrosshairLineAndPriceBox) {
    const auto days = knownWindow();
    ChartFrame frame;
    frame.days = days;
    // The price scale inverted: the zone's bottom is the base 9.00, y 0 the top 12.00.
    EXPECT_NEAR(*priceAtY(frame, kBottom), 9.0, 1e-9);
    EXPECT_NEAR(*priceAtY(frame, 0), 12.0, 1e-9);
    EXPECT_NEAR(*priceAtY(frame, kBottom / 2), 10.5, 1e-9);
    EXPECT_FALSE(priceAtY(frame, kBottom + 1));
    EXPECT_FALSE(priceAtY(ChartFrame{}, 100));
    frame.options.pane = LowerPane::Rsi;
    EXPECT_NEAR(*priceAtY(frame, kWithPane.priceBottom), 9.0, 1e-9);

    QImage image = renderChartArea(days, false, 1.0);
    {
        QPainter p(&image);
        paintCrosshair(p, TwipMapper(1.0), 1500, QStringLiteral("10.43"));
    }
    EXPECT_EQ(colourAt(image, 4000, 1500, 1.0), kWhite);
    EXPECT_EQ(colourAt(image, 4000, 1530, 1.0), kBackground);
    // The price box at the right end: its width, its height around the line, its gap to the edge.
    using chart_layout::kChartWidth, chart_layout::kCursorPriceWidth, chart_layout::kCursorPriceHalfHeight;
    const QColor blue(0, 0, 255);
    const double left = kChartWidth - kCursorPriceWidth, right = kChartWidth - chart_layout::kCursorPriceRightGap;
    EXPECT_EQ(colourAt(image, left + 15, 1500 - kCursorPriceHalfHeight + 15, 1.0), blue);
    EXPECT_EQ(colourAt(image, left + 15, 1500 + kCursorPriceHalfHeight - 15, 1.0), blue);
    EXPECT_EQ(colourAt(image, left - 30, 1400, 1.0), kBackground);
    EXPECT_EQ(colourAt(image, left + 15, 1500 - kCursorPriceHalfHeight - 30, 1.0), kBackground);
    EXPECT_EQ(colourAt(image, left + 15, 1500 + kCursorPriceHalfHeight + 30, 1.0), kBackground);
    QImage twice = renderChartArea(days, false, 2.0);
    twice.setDevicePixelRatio(1.0);  // painted in device pixels, as the screen paints it
    {
        QPainter p(&twice);
        paintCrosshair(p, TwipMapper(2.0), 1500, QStringLiteral("10.43"));
    }
    EXPECT_EQ(colourAt(twice, right, 1400, 2.0), blue);
    EXPECT_EQ(twice.pixelColor(twice.width() - 1, at(1400, 2.0)), kBackground);  // the gap at the edge
}

// The zones meet where the layout table says, with and without a lower pane: the lowest low
// ends on the price zone's bottom with only the border below it; the tallest volume bar stands
// from the volume zone's top to its base, with only the next border below.
TEST(ChartRender, ZonesMeetWhereTheLayoutTableSays) {
    const auto days = knownWindow();  // lows 9.00, the bottom of the scale; day 5 the most volume
    for (const LowerPane pane : {LowerPane::None, LowerPane::Macd}) {
        const ChartZones z = pane == LowerPane::None ? kClassic : kWithPane;
        ChartFrame frame;
        frame.days = days;
        frame.options.pane = pane;
        for (double dpr : {1.0, 2.0}) {
            SCOPED_TRACE(testing::Message() << "pane " << static_cast<int>(pane) << " dpr " << dpr);
            const QImage image = renderChartArea(frame, dpr);
            // Only background in a column from below a line (one design pixel thick) at one place
            // down to the row before another, which lies below it.
            const int line = TwipMapper(dpr).lineWidth();
            const auto emptyBetween = [&](double x, double from, double to) {
                if (at(to, dpr) < at(from, dpr) + line) return false;
                for (int y = at(from, dpr) + line; y < at(to, dpr); ++y)
                    if (image.pixelColor(at(x, dpr), y) != kBackground) return false;
                return true;
            };
            // Day 1's lower shadow on its centre line reaches the low.
            EXPECT_NE(colourAt(image, 150, z.priceBottom, dpr), kBackground);
            EXPECT_TRUE(emptyBetween(150, z.priceBottom, z.priceBorder));
            EXPECT_EQ(colourAt(image, 150, z.priceBorder, dpr), kBorder);
            // Day 5's volume bar, on its left edge.
            const double top = z.volumeBase - z.volumeHeight;
            EXPECT_TRUE(emptyBetween(845, z.priceBorder, top));
            EXPECT_EQ(colourAt(image, 845, top, dpr), kRed);
            EXPECT_NE(colourAt(image, 845, z.volumeBase, dpr), kBackground);
            EXPECT_TRUE(emptyBetween(845, z.volumeBase, z.volumeBorder));
            EXPECT_EQ(colourAt(image, 845, z.volumeBorder, dpr), kBorder);
        }
    }
}

// The lower pane's title stands at the pane's top left, in the area's text height, clear of the
// border above it and of the pane's zero line below.
TEST(ChartRender, LowerPaneTitleSitsAtThePaneTop) {
    const auto days = knownWindow();
    ChartFrame frame;
    frame.days = days;
    frame.options.pane = LowerPane::Macd;  // no values: the title and the zero line alone
    const double zero =
        (kWithPane.paneTop + chart_layout::kPaneTopMargin + kWithPane.paneBottom - chart_layout::kPaneBottomMargin) / 2;
    for (double dpr : {1.0, 2.0}) {
        SCOPED_TRACE(dpr);
        const QImage image = renderChartArea(frame, dpr);
        int firstRow = image.height(), lastRow = -1, firstColumn = image.width();
        for (int y = at(kWithPane.volumeBorder, dpr) + TwipMapper(dpr).lineWidth(); y < at(zero, dpr) - 1; ++y)
            for (int x = 0; x < at(3000, dpr); ++x)
                if (image.pixelColor(x, y) != kBackground) {
                    firstRow = std::min(firstRow, y);
                    lastRow = std::max(lastRow, y);
                    firstColumn = std::min(firstColumn, x);
                }
        ASSERT_GE(lastRow, 0);
        const int top = at(kWithPane.paneTop, dpr), height = at(chart_layout::kTextHeight, dpr);
        EXPECT_GE(firstRow, top);
        EXPECT_LE(firstRow, top + height / 2);
        EXPECT_GE(lastRow, top + height / 2);
        EXPECT_LE(lastRow, top + height + height / 3);
        EXPECT_GE(firstColumn, at(chart_layout::kZoneTitleX, dpr));
        EXPECT_LE(firstColumn, at(chart_layout::kZoneTitleX, dpr) + 3 * dpr);
    }
}

}  // namespace
}  // namespace hf
