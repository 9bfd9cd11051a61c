// A formula's drawing attributes and drawing statements on the chart, checked at computed
// points: sticks above and below 0, hidden lines, thickness and colours, the shapes, STICKLINE
// bars, icons and texts; and the command line's picture drawing the same.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <memory>

#include "chart/chart_session.h"
#include "chart/chart_view_model.h"
#include "chart/render/chart_painter.h"
#include "chart/render/formula_painter.h"
#include "formula/formula_library.h"
#include "formula/formula_lines.h"
#include "import/bar_import.h"
#include "store/record_file.h"
#include "store/startup.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

namespace fs = std::filesystem;

const QColor kBackground(0, 0, 64), kRedPixel(255, 0, 0), kCyanPixel(0, 255, 255), kYellowPixel(255, 255, 0),
    kWhitePixel(255, 255, 255), kLimePixel(0, 255, 0);

// Days given as (open, close, high, low) in yuan.
std::vector<StockDayRecord> daysOf(const std::vector<std::array<double, 4>>& bars) {
    std::vector<StockDayRecord> days;
    for (std::size_t i = 0; i < bars.size(); ++i) {
        StockDayRecord d;
        d.Date = 20240102 + static_cast<std::int32_t>(i);
        d.Open = static_cast<std::int32_t>(std::lround(bars[i][0] * 1000));
        d.Close = static_cast<std::int32_t>(std::lround(bars[i][1] * 1000));
        d.High = static_cast<std::int32_t>(std::lround(bars[i][2] * 1000));
        d.Low = static_cast<std::int32_t>(std::lround(bars[i][3] * 1000));
        d.Volume = 100;
        days.push_back(d);
    }
    return days;
}

// Day 1 rises 10 → 11, day 2 falls 11 → 10, day 3 stays at 10, day 4 rises 10 → 12, day 5
// falls 12 → 11.
const std::vector<StockDayRecord> kDays =
    daysOf({{10, 11, 11.5, 9.5}, {11, 10, 11.2, 9.8}, {10, 10, 10.2, 9.9}, {10, 12, 12.5, 9}, {12, 11, 12, 10.5}});

// A formula evaluated over days as the chart session does, with the window over all of them.
struct DrawnFormula {
    ChartFormula formula;
    FormulaWindow window;
};

std::unique_ptr<DrawnFormula> drawnFormula(const std::string& text, std::span<const StockDayRecord> days) {
    auto compiled = checkedFormula(text);
    EXPECT_TRUE(compiled) << text << ": " << (compiled ? "" : compiled.error().message());
    auto d = std::make_unique<DrawnFormula>();
    d->formula.name = "F";
    for (std::size_t k : compiled->outputs()) {
        d->formula.labels.push_back(compiled->outputLabel(k));
        d->formula.styles.push_back(compiled->statements[k].style);
    }
    FormulaValues values = formulaValues(*compiled, days, days);
    d->formula.values = std::move(values.lines);
    d->formula.drawings = std::move(values.drawings);
    d->window = formulaWindow(d->formula, DaySpan{1, static_cast<std::int64_t>(days.size())});
    return d;
}

int px(double twips) { return static_cast<int>(std::lround(twips / 15.0)); }

constexpr std::int64_t kWidth = 10;  // wide day slots: 1140 twips, 76 pixels

// The lower pane drawing one formula over kDays, and its value scale from `low` to `high`.
struct Pane {
    std::unique_ptr<DrawnFormula> drawn;
    QImage image;
    double low, high;
    DayGeometry g{kWidth};

    Pane(const std::string& text, double lowValue, double highValue)
        : drawn(drawnFormula(text, kDays)), low(lowValue), high(highValue) {
        ChartFrame frame;
        frame.days = kDays;
        frame.width = kWidth;
        frame.options.pane = LowerPane::Formula;
        frame.series.paneFormula = drawn->window;
        image = renderChartArea(frame, 1.0);
    }
    // Pixel row of value v and pixel column of a place in twips.
    int y(double v) const {
        const ChartZones z = chartZones(LowerPane::Formula);
        const double top = z.paneTop + chart_layout::kPaneTopMargin,
                     bottom = z.paneBottom - chart_layout::kPaneBottomMargin;
        return px(bottom - (v - low) * (bottom - top) / (high - low));
    }
    int x(double day, double offsetTwips = 0) const { return px(g.centre(day) + offsetTwips); }
    QColor at(int x, int y) const { return image.pixelColor(x, y); }
    int countInColumn(int x, const QColor& c) const {
        const ChartZones z = chartZones(LowerPane::Formula);
        int n = 0;
        for (int row = px(z.paneTop); row < px(z.paneBottom); ++row) n += at(x, row) == c;
        return n;
    }
};

// C−REF(C,1) over kDays: —, −1, 0, +2, −1. COLORSTICK stands on 0, red above and cyan below;
// the same line without it is a line.
TEST(FormulaDrawingRender, ColorStickRedAboveZeroCyanBelow) {
    const Pane sticks("D:C-REF(C,1),COLORSTICK;", -1, 2);
    EXPECT_EQ(sticks.at(sticks.x(4), sticks.y(1)), kRedPixel);
    EXPECT_EQ(sticks.at(sticks.x(4), sticks.y(1.9)), kRedPixel);
    EXPECT_EQ(sticks.at(sticks.x(2), sticks.y(-0.5)), kCyanPixel);
    EXPECT_EQ(sticks.at(sticks.x(5), sticks.y(-0.9)), kCyanPixel);
    EXPECT_EQ(sticks.at(sticks.x(2), sticks.y(0.5)), kBackground);  // nothing above a falling day
    EXPECT_EQ(sticks.at(sticks.x(4), sticks.y(-0.5)), kBackground);
    EXPECT_EQ(sticks.at(sticks.x(1), sticks.y(0.5)), kBackground);  // no value on day 1
    EXPECT_EQ(sticks.at(sticks.x(3.5), sticks.y(1)), kBackground);  // between the days
    // Without the attribute a white line runs from day to day and no stick stands anywhere.
    const Pane line("D:C-REF(C,1);", -1, 2);
    EXPECT_EQ(line.at(line.x(4), line.y(2)), kWhitePixel);
    EXPECT_EQ(line.at(line.x(4), line.y(1)), kBackground);
    EXPECT_EQ(line.countInColumn(line.x(2), kCyanPixel), 0);
}

// The pane's range holds 0 when sticks stand on it: C−9 over kDays is 2, 1, 1, 3, 2, so the
// plain line's range is 1 … 3, the sticks' 0 … 3.
TEST(FormulaDrawingRender, SticksBringZeroIntoTheRange) {
    const Pane plain("A:C-9,COLORWHITE;", 1, 3);
    EXPECT_EQ(plain.at(plain.x(4), plain.y(3)), kWhitePixel);
    EXPECT_EQ(plain.at(plain.x(2), plain.y(1)), kWhitePixel);
    const Pane stick("A:C-9,STICK,COLORWHITE;", 0, 3);
    EXPECT_EQ(stick.at(stick.x(4), stick.y(0.2)), kWhitePixel);
    EXPECT_EQ(stick.at(stick.x(4), stick.y(2.8)), kWhitePixel);
    EXPECT_EQ(stick.at(stick.x(2), stick.y(1.5)), kBackground);  // the stick of day 2 ends at 1
    EXPECT_EQ(stick.at(stick.x(2.5), stick.y(0.5)), kBackground);
}

// A NODRAW line is computed and told in the title but draws nothing and widens no range.
TEST(FormulaDrawingRender, NoDrawHidesTheLineKeepsItsValue) {
    const Pane pane("A:C*10,NODRAW; B:C-REF(C,1);", -1, 2);
    for (double day : {1.0, 2.0, 3.0, 4.0, 5.0}) EXPECT_EQ(pane.countInColumn(pane.x(day), kWhitePixel), 0) << day;
    EXPECT_EQ(pane.at(pane.x(4), pane.y(2)), kYellowPixel);  // B, the second line, on B's own range
    EXPECT_EQ(pane.at(pane.x(2), pane.y(-1)), kYellowPixel);
    EXPECT_EQ(formulaValuesText(pane.drawn->window, 5, 2), "F  A:110.00  B:-1.00");
}

// LINETHICK3 is three pixels thick where LINETHICK1 is one; COLORbbggrr is the formula's own.
TEST(FormulaDrawingRender, ThicknessAndColoursAsAsked) {
    const Pane pane("A:C*0+1.5,LINETHICK3,COLORFF8000; B:C*0+2; E:C*0+1,COLOR0000FF,LINETHICK1;", 1, 2);
    const QColor blueish(0, 128, 255);
    EXPECT_EQ(pane.countInColumn(pane.x(3), blueish), 3);
    EXPECT_EQ(pane.countInColumn(pane.x(3), kYellowPixel), 1);
    EXPECT_EQ(pane.countInColumn(pane.x(3), kRedPixel), 1);
    EXPECT_EQ(pane.at(pane.x(3), pane.y(1.5) - 1), blueish);
    EXPECT_EQ(pane.at(pane.x(3), pane.y(1.5) + 1), blueish);
    EXPECT_EQ(pane.at(pane.x(3), pane.y(1)), kRedPixel);
}

// VOLSTICK bars stand on 0 like volume bars: a rising day hollow red, a falling day filled cyan.
// POINTDOT puts a dot on each day and nothing between; CIRCLEDOT a ring empty in its middle;
// DOTLINE leaves gaps a solid line does not.
TEST(FormulaDrawingRender, ShapesAtTheirDays) {
    const DayGeometry g(kWidth);
    const Pane volume("A:C-10,VOLSTICK;", 0, 2);
    EXPECT_EQ(volume.at(px(g.left(4)), volume.y(1)), kRedPixel);
    EXPECT_EQ(volume.at(px(g.right(4)), volume.y(1)), kRedPixel);
    EXPECT_EQ(volume.at(volume.x(4), volume.y(1)), kBackground);    // hollow
    EXPECT_EQ(volume.at(volume.x(5), volume.y(0.5)), kCyanPixel);   // filled
    EXPECT_EQ(volume.at(volume.x(1), volume.y(0.5)), kBackground);  // day 1 is at 1: above it nothing, inside hollow

    const Pane points("A:C,POINTDOT,COLORWHITE;", 10, 12);
    EXPECT_EQ(points.at(points.x(4), points.y(12)), kWhitePixel);
    EXPECT_EQ(points.at(points.x(1), points.y(11)), kWhitePixel);
    EXPECT_EQ(points.at(points.x(1.5), points.y(10.5)), kBackground);  // no line between the days

    const Pane rings("A:C,CIRCLEDOT,COLORWHITE;", 10, 12);
    EXPECT_EQ(rings.at(rings.x(1), rings.y(11)), kBackground);
    int ringPixels = 0;
    for (int dx = -5; dx <= 5; ++dx) ringPixels += rings.at(rings.x(1) + dx, rings.y(11)) == kWhitePixel;
    EXPECT_GE(ringPixels, 2);

    const auto whiteAlong = [](const Pane& p) {
        int n = 0;
        for (int x = p.x(2); x <= p.x(4); ++x) n += p.at(x, p.y(10.5)) == kWhitePixel;
        return n;
    };
    const Pane solid("A:C*0+10.5,COLORWHITE;", 9.5, 11.5), dotted("A:C*0+10.5,DOTLINE,COLORWHITE;", 9.5, 11.5);
    EXPECT_EQ(whiteAlong(solid), solid.x(4) - solid.x(2) + 1);
    EXPECT_GT(whiteAlong(dotted), 10);
    EXPECT_LT(whiteAlong(dotted), whiteAlong(solid) * 3 / 4);
}

// STICKLINE(C>O,C,O,8,0): a bar from the close to the open on the rising days (1 and 4), as
// wide as a candle's body; EMPTY 1 leaves it hollow; WIDTH 0 is a one-pixel line.
TEST(FormulaDrawingRender, StickLineBarsAtComputedPlaces) {
    const DayGeometry g(kWidth);
    const double half = (g.right(4) - g.left(4)) / 2;
    const Pane filled("STICKLINE(C>O,C,O,8,0),COLORYELLOW;", 10, 12);
    EXPECT_EQ(filled.at(filled.x(4), filled.y(11)), kYellowPixel);
    EXPECT_EQ(filled.at(filled.x(4, half - 30), filled.y(11.9)), kYellowPixel);
    EXPECT_EQ(filled.at(filled.x(4, -half + 30), filled.y(10.1)), kYellowPixel);
    EXPECT_EQ(filled.at(filled.x(4, half + 60), filled.y(11)), kBackground);
    EXPECT_EQ(filled.at(filled.x(1), filled.y(10.5)), kYellowPixel);
    EXPECT_EQ(filled.at(filled.x(1), filled.y(11.5)), kBackground);  // day 1's bar ends at 11
    EXPECT_EQ(filled.at(filled.x(2), filled.y(10.5)), kBackground);  // a falling day: no bar
    EXPECT_EQ(filled.at(filled.x(5), filled.y(11.5)), kBackground);

    const Pane hollow("STICKLINE(C>O,C,O,8,1),COLORYELLOW;", 10, 12);
    EXPECT_EQ(hollow.at(hollow.x(4), hollow.y(11)), kBackground);
    EXPECT_EQ(hollow.at(px(g.centre(4) - half), hollow.y(11)), kYellowPixel);
    EXPECT_EQ(hollow.at(px(g.centre(4) + half), hollow.y(11)), kYellowPixel);

    const Pane thin("STICKLINE(C>O,C,O,0,0),COLORYELLOW;", 10, 12);
    EXPECT_EQ(thin.at(thin.x(4), thin.y(11)), kYellowPixel);
    EXPECT_EQ(thin.at(thin.x(4) + 2, thin.y(11)), kBackground);
    EXPECT_EQ(thin.at(thin.x(4) - 2, thin.y(11)), kBackground);

    // Wider than the day's slot stops at the slot.
    const Pane wide("STICKLINE(C>O,C,O,100,0),COLORYELLOW;", 10, 12);
    EXPECT_EQ(wide.at(wide.x(4, g.spacing / 2 - 30), wide.y(11)), kYellowPixel);
    EXPECT_EQ(wide.at(wide.x(4, g.spacing / 2 + 30), wide.y(11)), kBackground);
}

// DRAWICON: an up arrow red under its tip at the price, a down arrow green above it, other types
// a yellow dot on it. DRAWTEXT: the text starting at the day, level with the price (smoothed
// text: any pixel that is not the background counts).
TEST(FormulaDrawingRender, IconsAndTextsAtTheirPrices) {
    // Icon places: day 1 L 9.5, day 4 L 9 (up); day 2 H 11.2, day 5 H 12 (down); day 3 C 10.
    const Pane icons("DRAWICON(C>O,L,1); DRAWICON(C<O,H,2); DRAWICON(C=O,C,7);", 9, 12);
    const int arrow = px(chart_layout::kIconHeight) / 2;
    EXPECT_EQ(icons.at(icons.x(1), icons.y(9.5) + arrow), kRedPixel);
    EXPECT_EQ(icons.at(icons.x(1), icons.y(9.5) - 3), kBackground);
    EXPECT_EQ(icons.at(icons.x(2), icons.y(11.2) - arrow), kLimePixel);
    EXPECT_EQ(icons.at(icons.x(2), icons.y(11.2) + 3), kBackground);
    EXPECT_EQ(icons.at(icons.x(3), icons.y(10)), kYellowPixel);
    EXPECT_EQ(icons.at(icons.x(3.5), icons.y(10)), kBackground);

    // The texts of day 2 (H 11.2) and day 5 (H 12) span the range; a line at 11.6 is not drawn.
    const Pane texts("DRAWTEXT(C<O,H,'卖出'),COLORWHITE;", 11.2, 12);
    const auto inkIn = [&](int x0, int x1, double v) {
        int n = 0;
        for (int x = x0; x < x1; ++x)
            for (int y = texts.y(v) - 5; y <= texts.y(v) + 2; ++y) n += texts.at(x, y) != kBackground;
        return n;
    };
    EXPECT_GT(inkIn(texts.x(2), texts.x(2) + 40, 11.2), 10);
    EXPECT_GT(inkIn(texts.x(5), texts.x(5) + 40, 12), 10);
    EXPECT_EQ(inkIn(texts.x(2) - 30, texts.x(2) - 2, 11.2), 0);
    EXPECT_EQ(inkIn(texts.x(3), texts.x(3) + 40, 11.6), 0);  // a rising or flat day: no text
}

// Over the candles the formula's drawings use the price scale: a STICKLINE body over day 4.
TEST(FormulaDrawingRender, StickLineOverTheCandles) {
    auto drawn = drawnFormula("STICKLINE(C>O,C,O,8,0),COLORYELLOW;", kDays);
    ChartFrame frame;
    frame.days = kDays;
    frame.width = kWidth;
    frame.options.priceLines = PriceLines::Formula;
    frame.series.priceFormula = drawn->window;
    const QImage image = renderChartArea(frame, 1.0);
    const ChartZones z = chartZones(LowerPane::None);
    // Prices from 9.00 (the lowest low) to 12.50 (the highest high) over the price zone.
    const auto y = [&](double yuan) { return px(z.priceBottom - (yuan * 100 - 900) * z.priceBottom / 350); };
    const DayGeometry g(kWidth);
    EXPECT_EQ(image.pixelColor(px(g.centre(4)), y(11)), kYellowPixel);
    EXPECT_EQ(image.pixelColor(px(g.centre(4)), y(12.3)), kRedPixel);   // the candle's upper shadow
    EXPECT_EQ(image.pixelColor(px(g.centre(2)), y(10.5)), kCyanPixel);  // a falling candle as ever
}

// hefeng-cli chart --png draws a book formula's attributes and drawings as the chart does: the
// picture's chart area is the area drawn from a session with the same formula.
TEST(FormulaDrawingRender, CommandLinePictureDrawsTheSame) {
    test::TempDir dir;
    const fs::path app = dir / "app";
    ASSERT_TRUE(prepareStore(app).empty());
    BarImportOptions options;
    options.flush = false;
    ASSERT_FALSE(
        importBars(app, {test::sharedDataDir() / "tdx-sample" / "vipdoc" / "sh" / "lday" / "sh600941.day"}, options)
            .error);
    const std::string text =
        "DIF:EMA(C,12)-EMA(C,26); DEA:EMA(DIF,9); MACD:(DIF-DEA)*2,COLORSTICK; E:C,NODRAW;\n"
        "DRAWICON(CROSS(DIF,DEA),DEA,1);";
    ASSERT_TRUE(saveFormulaText(app, "彩柱", text, false).ok());
    const fs::path png = dir / "c.png";
    auto run = test::runCli(
        {"--appdir", app.string(), "chart", "sh", "600941", "--png", png.string(), "--pane-formula", "彩柱"});
    ASSERT_EQ(run.status, 0) << run.err;
    QImage picture(QString::fromStdString(png.string()));
    ASSERT_FALSE(picture.isNull());

    ChartSession session(app);
    ASSERT_TRUE(session.setFormulas("", "彩柱"));
    ASSERT_TRUE(session.showStock(Market::Shanghai, "600941").ok());
    ChartFrame frame;
    frame.days = session.dayWindow();
    frame.width = session.width();
    frame.options.pane = LowerPane::Formula;
    frame.options.paneFormula = "彩柱";
    const DaySpan span{session.windowStart(), session.shownDays()};
    frame.series = windowSeries(session.indicators(), span);
    frame.series.paneFormula = formulaWindow(session.paneFormula(), span);
    frame.selected = session.selectedDay();
    frame.priceDecimals = session.priceDecimals();
    const QImage area = renderChartArea(frame, 1.0);
    const QImage cut = picture.copy(0, px(2040), area.width(), area.height()).convertToFormat(area.format());
    // Alike but for the pane's title, which the picture writes in the screen's font, and the
    // area's last row, where the picture's frame begins.
    const ChartZones z = chartZones(LowerPane::Formula);
    int differ = 0;
    for (int y = 0; y + 1 < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            if (!(y >= px(z.paneTop) && y < px(z.paneTop + 260) && x < px(6000)))
                differ += cut.pixel(x, y) != area.pixel(x, y);
    EXPECT_EQ(differ, 0);

    // Red sticks on the days MACD is above 0, cyan on the others, in the pane of the picture.
    int red = 0, cyan = 0, up = 0, down = 0;
    const auto& macd = frame.series.paneFormula.lines[2];
    for (std::size_t n = 0; n < macd.size(); ++n) {
        (macd[n] > 0 ? up : down) += 1;
        for (int y = px(z.paneTop); y < px(z.paneBottom); ++y) {
            const QColor c = area.pixelColor(px(DayGeometry(frame.width).centre(static_cast<double>(n + 1))), y);
            red += c == kRedPixel;
            cyan += c == kCyanPixel;
        }
    }
    EXPECT_GT(up, 0);
    EXPECT_GT(down, 0);
    EXPECT_GT(red, up);
    EXPECT_GT(cyan, down);
}

}  // namespace
}  // namespace hf
