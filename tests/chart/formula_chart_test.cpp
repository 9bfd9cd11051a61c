// Formulas of the formula book on the chart: the choice as the switches step and remember it,
// the lines drawn over the candles and in the lower pane at computed points, their values on
// the selected day, on the real sample and through the screen and the command line.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <cmath>
#include <limits>

#include "chart/chart_session.h"
#include "chart/chart_view_model.h"
#include "chart/render/chart_painter.h"
#include "chart/screens/chart_screen.h"
#include "formula/formula_library.h"
#include "import/bar_import.h"
#include "query/market_lists.h"
#include "shell/navigator.h"
#include "shell/register_screens.h"
#include "store/events_file.h"
#include "store/record_file.h"
#include "store/settings_file.h"
#include "store/startup.h"
#include "support/run_cli.h"
#include "support/scripted_dialogs.h"
#include "support/stand_in_screen.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

namespace fs = std::filesystem;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(ChartFormulaOptions, SwitchesStepThroughTheBuiltInsThenTheFormulas) {
    const std::vector<std::string> formulas = {"甲", "乙"};
    ChartOptions o;
    std::vector<std::string> pane;
    for (int i = 0; i < 7; ++i) {
        stepLowerPane(o, formulas);
        pane.push_back(lowerPaneSetting(o));
    }
    EXPECT_EQ(pane, (std::vector<std::string>{"macd", "kdj", "rsi", "formula:甲", "formula:乙", "none", "macd"}));
    std::vector<std::string> lines;
    for (int i = 0; i < 5; ++i) {
        stepPriceLines(o, formulas);
        lines.push_back(priceLinesSetting(o));
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"ma", "boll", "formula:甲", "formula:乙", "focus"}));
    // Without formulas the built-in cycle is as it was; a formula gone from the book steps out.
    ChartOptions rsi;
    rsi.pane = LowerPane::Rsi;
    stepLowerPane(rsi, {});
    EXPECT_EQ(rsi.pane, LowerPane::None);
    ChartOptions gone;
    applyLowerPaneSetting(gone, "formula:丙");
    stepLowerPane(gone, formulas);
    EXPECT_EQ(lowerPaneSetting(gone), "none");
}

TEST(ChartFormulaOptions, SettingsTextsRoundTrip) {
    struct Case {
        const char* text;
        LowerPane pane;
        const char* name;
        const char* back;  // what is written again
    };
    const Case cases[] = {{"kdj", LowerPane::Kdj, "", "kdj"},
                          {"formula:我的MACD", LowerPane::Formula, "我的MACD", "formula:我的MACD"},
                          {"formula:", LowerPane::None, "", "none"},
                          {"formula", LowerPane::None, "", "none"},
                          {"", LowerPane::None, "", "none"}};
    for (const Case& c : cases) {
        ChartOptions o;
        applyLowerPaneSetting(o, c.text);
        EXPECT_EQ(o.pane, c.pane) << c.text;
        EXPECT_EQ(o.paneFormula, c.name) << c.text;
        EXPECT_EQ(lowerPaneSetting(o), c.back) << c.text;
        applyPriceLinesSetting(o, c.text);
        EXPECT_EQ(o.priceLines == PriceLines::Formula, c.pane == LowerPane::Formula) << c.text;
    }
}

TEST(ChartFormulaOptions, ValuesOfTheSelectedDay) {
    const std::vector<double> a = {kNaN, 1.234, 5.0}, b = {2.0, kNaN, -0.005};
    const FormulaWindow w{"两线", {"A", "B"}, {a, b}};
    struct Case {
        std::int64_t day;
        int decimals;
        const char* text;
    };
    const Case cases[] = {{0, 2, "两线"},
                          {1, 2, "两线  A:—  B:2.00"},
                          {2, 2, "两线  A:1.23  B:—"},
                          {3, 3, "两线  A:5.000  B:-0.005"},
                          {4, 2, "两线  A:—  B:—"}};
    for (const Case& c : cases) EXPECT_EQ(formulaValuesText(w, c.day, c.decimals), c.text) << c.day;
}

// Five days, highs 12.00 and lows 9.00 (the price scale 900 to 1200 fen).
std::vector<StockDayRecord> fiveDays() {
    std::vector<StockDayRecord> days(5);
    for (StockDayRecord& d : days) {
        d.Open = d.Close = 10000;
        d.High = 12000;
        d.Low = 9000;
        d.Volume = 100;
    }
    return days;
}

int px(double twips) { return static_cast<int>(std::lround(twips / 15.0)); }

// The pane's lines span their own range: 1 at the bottom, 5 at the top; a line starts on its
// first defined day.
TEST(ChartFormulaRender, PaneLinesAtComputedPoints) {
    const auto days = fiveDays();
    const std::vector<double> rising = {kNaN, 2, 3, 4, 5}, low = {1, 1, 1, 1, 1};
    ChartFrame frame;
    frame.days = days;
    frame.options.pane = LowerPane::Formula;
    frame.series.paneFormula = FormulaWindow{"F", {"R", "L"}, {rising, low}};
    const QImage image = renderChartArea(frame, 1.0);
    const ChartZones z = chartZones(LowerPane::Formula);
    const double top = z.paneTop + chart_layout::kPaneTopMargin,
                 bottom = z.paneBottom - chart_layout::kPaneBottomMargin;
    const auto y = [&](double v) { return bottom - (v - 1) * (bottom - top) / 4; };
    const DayGeometry g(frame.width);
    const QColor white(255, 255, 255), yellow(255, 255, 0);
    for (int day = 2; day <= 5; ++day) EXPECT_EQ(image.pixelColor(px(g.centre(day)), px(y(day))), white) << day;
    EXPECT_NE(image.pixelColor(px(g.centre(1)), px(y(1))), white);   // no value on day 1
    EXPECT_EQ(image.pixelColor(px(g.centre(1)), px(y(1))), yellow);  // the second line is there
    EXPECT_EQ(image.pixelColor(px(g.centre(3)), px(y(1))), yellow);
}

fs::path sampleStore(const fs::path& app) {
    EXPECT_TRUE(prepareStore(app).empty());
    BarImportOptions options;
    options.flush = false;
    EXPECT_FALSE(
        importBars(app, {test::sharedDataDir() / "tdx-sample" / "vipdoc" / "sh" / "lday" / "sh600941.day"}, options)
            .error);
    return app;
}

// The price zone of a frame, without the corner where the formula's values stand.
std::vector<QRgb> priceZonePixels(const QImage& image) {
    std::vector<QRgb> out;
    const ChartZones z = chartZones(LowerPane::None);
    for (int y = 0; y < px(z.priceBottom); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!(y < px(300) && x < px(5000))) out.push_back(image.pixel(x, y));
    return out;
}

// MA(C,5) written as a formula lands on the pixels of the built-in MA5, on the stored and on
// the adjusted basis (600941 given a 10送10 in the middle of its history).
TEST(ChartFormulaRender, FormulaMa5OverTheCandlesIsTheBuiltInMa5) {
    test::TempDir dir;
    const fs::path app = sampleStore(dir / "app");
    ASSERT_TRUE(saveFormulaText(app, "五日线", "MA5:MA(C,5);", false).ok());
    auto file = DayFile::open(app / "shdata" / "600941.day", RecordFile::Access::ReadOnly);
    ASSERT_TRUE(file.ok());
    const auto stored = *file->readRange(1, file->count());
    ASSERT_GT(stored.size(), 240u);
    ASSERT_TRUE(writeEvents(Store(app), Market::Shanghai, {ExRightsEvent{"600941", stored[200].Date, 0, 10, 0, 0, 0}}));
    for (bool adjusted : {false, true}) {
        SCOPED_TRACE(adjusted);
        std::array<QImage, 2> images;
        std::array<double, 2> top{};
        for (int formula = 0; formula < 2; ++formula) {
            ChartSession session(app);
            ChartOptions options;
            options.maShown = {true, false, false, false};
            options.priceLines = formula ? PriceLines::Formula : PriceLines::MovingAverages;
            options.priceFormula = formula ? "五日线" : "";
            ASSERT_TRUE(session.setAdjusted(adjusted));
            ASSERT_TRUE(session.setIndicators(indicatorsDrawn(options)));
            ASSERT_TRUE(session.setFormulas(options.priceFormula, ""));
            ASSERT_TRUE(session.showStock(Market::Shanghai, "600941").ok());
            ASSERT_TRUE(session.showWindowEndingAt(230));  // the window holds the ex-rights day
            ChartFrame frame;
            frame.days = session.dayWindow();
            frame.width = session.width();
            frame.options = options;
            const DaySpan span{session.windowStart(), session.shownDays()};
            frame.series = windowSeries(session.indicators(), span);
            frame.series.priceFormula = formulaWindow(session.priceFormula(), span);
            images[static_cast<std::size_t>(formula)] = renderChartArea(frame, 1.0);
            top[static_cast<std::size_t>(formula)] = *priceAtY(frame, 0);
        }
        EXPECT_EQ(top[0], top[1]);  // the same price scale
        const auto builtIn = priceZonePixels(images[0]), formula = priceZonePixels(images[1]);
        EXPECT_EQ(builtIn, formula);
        EXPECT_GT(std::count(formula.begin(), formula.end(), qRgb(255, 255, 255)), 100);
    }
}

// On the screen: F5 steps past RSI to the book's formula, the pane tells the values of the
// selected day ("—" where a line is undefined), ← moves them, and the choice is remembered.
class FormulaChartScreen : public ::testing::Test {
protected:
    void SetUp() override {
        sampleStore(dir.path());
        ASSERT_TRUE(saveFormulaText(dir.path(), "两线", "M5:MA(C,5);M300:MA(C,300);", false).ok());
        ASSERT_TRUE(saveFormulaText(dir.path(), "只算不画", "X:=C;", false).ok());
        const Store store(dir.path());
        ASSERT_TRUE(writeResultListOf(store, *buildMarketList(store, Market::Shanghai, ListOrder::NameTable)));
        registerChartScreens(navigator);
        navigator.registerScreen(ScreenId::Query,
                                 [](AppContext& c) { return new test::StandInScreen(c, ScreenId::Query); });
        auto file = DayFile::open(dir / "shdata/600941.day", RecordFile::Access::ReadOnly);
        ASSERT_TRUE(file.ok());
        days = *file->readRange(1, file->count());
        newest = days.size() - 1;
    }
    ChartScreen* openChart() {
        auto* screen = dynamic_cast<ChartScreen*>(navigator.open(ScreenId::Chart));
        if (screen) QApplication::processEvents();
        return screen;
    }
    std::string paneText(ChartScreen* s) {
        const ChartFrame f = s->findChild<ChartView*>(QStringLiteral("pict1"))->frame();
        return formulaValuesText(f.series.paneFormula, f.selected, 2);
    }
    // The plain mean of the five closes up to day i, to two decimals.
    std::string ma5Text(std::size_t i) {
        double sum = 0;
        for (std::size_t k = i - 4; k <= i; ++k) sum += days[k].Close / 1000.0;
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", sum / 5);
        return text;
    }
    QLineEdit* code(QWidget* s) { return s->findChild<QLineEdit*>(QStringLiteral("Text1")); }

    test::TempDir dir;
    test::ScriptedDialogs dialogs;
    Navigator navigator{dir.path(), dialogs};
    std::vector<StockDayRecord> days;
    std::size_t newest = 0;
};

TEST_F(FormulaChartScreen, F5ChoosesTheFormulaAndThePaneTellsItsValues) {
    ChartScreen* s = openChart();
    ASSERT_NE(s, nullptr);
    for (int i = 0; i < 4; ++i) QTest::keyClick(code(s), Qt::Key_F5);  // MACD, KDJ, RSI, 两线
    EXPECT_EQ(s->options().pane, LowerPane::Formula);
    EXPECT_EQ(s->options().paneFormula, "两线");
    EXPECT_EQ(s->session().paneFormula().values.size(), 2u);
    EXPECT_EQ(paneText(s), "两线  M5:" + ma5Text(newest) + "  M300:—");
    QTest::keyClick(code(s), Qt::Key_Left);
    EXPECT_EQ(paneText(s), "两线  M5:" + ma5Text(newest - 1) + "  M300:—");
    EXPECT_EQ(readSettings(Store(dir.path()))->get("chart.lower_pane", ""), "formula:两线");

    // Opened again, the formula is drawn; once deleted, the chart falls back and says why.
    QTest::keyClick(code(s), Qt::Key_Escape);
    QApplication::processEvents();
    s = openChart();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->options().paneFormula, "两线");
    EXPECT_EQ(paneText(s), "两线  M5:" + ma5Text(newest) + "  M300:—");
    QTest::keyClick(code(s), Qt::Key_F5);  // "只算不画" has no line: on to the first built-in formula
    EXPECT_EQ(s->options().paneFormula, "DMI");
    QTest::keyClick(code(s), Qt::Key_Escape);
    QApplication::processEvents();
    ASSERT_TRUE(rememberSetting(Store(dir.path()), "chart.lower_pane", "formula:两线"));
    ASSERT_TRUE(deleteFormulaText(dir.path(), "两线").ok());
    s = openChart();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->options().pane, LowerPane::None);
    EXPECT_NE(s->statusText().indexOf(QStringLiteral("两线")), -1) << s->statusText().toStdString();
}

TEST_F(FormulaChartScreen, CommandLinePicture) {
    const fs::path png = dir / "f.png";
    auto run = test::runCli(
        {"--appdir", dir.path().string(), "chart", "sh", "600941", "--png", png.string(), "--pane-formula", "两线"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(png));
    run = test::runCli(
        {"--appdir", dir.path().string(), "chart", "sh", "600941", "--png", png.string(), "--lines-formula", "没有"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("没有"), std::string::npos) << run.err;
    run = test::runCli({"--appdir", dir.path().string(), "chart", "sh", "600941", "--png", png.string(), "--pane",
                        "macd", "--pane-formula", "两线"});
    EXPECT_EQ(run.status, 2);
}

}  // namespace
}  // namespace hf
