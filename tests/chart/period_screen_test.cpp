// Weekly and monthly bars in the user's hands: the chart screen's period key and switch, the
// period remembered, the picture drawn from the bars, and the days/indicators commands.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "chart/period_days.h"
#include "chart/screens/chart_screen.h"
#include "chart/store_builder.h"
#include "query/market_lists.h"
#include "shell/navigator.h"
#include "shell/register_screens.h"
#include "store/settings_file.h"
#include "store/store.h"
#include "support/run_cli.h"
#include "support/scripted_dialogs.h"
#include "support/stand_in_screen.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

using test::bar;
using test::yearEndDays;

class PeriodScreen : public ::testing::Test {
protected:
    void SetUp() override {
        // 302 weekdays from Monday 1 Jan 2024: the newest week holds Monday 24 and Tuesday 25
        // Feb 2025; February's first trading day is the 286th.
        test::StoreBuilder(dir.path())
            .name(Market::Shanghai, "600001", "甲")
            .days(Market::Shanghai, "600001", test::weekdayDays(20240101, 302));
        const Store store(dir.path());
        ASSERT_TRUE(writeResultListOf(store, *buildMarketList(store, Market::Shanghai, ListOrder::NameTable)));
        registerChartScreens(navigator);
        navigator.registerScreen(ScreenId::Query,
                                 [](AppContext& c) { return new test::StandInScreen(c, ScreenId::Query); });
    }
    ChartScreen* openChart() {
        auto* screen = dynamic_cast<ChartScreen*>(navigator.open(ScreenId::Chart));
        if (screen) {
            screen->activateWindow();
            QApplication::processEvents();
        }
        return screen;
    }
    QLineEdit* code(QWidget* s) { return s->findChild<QLineEdit*>(QStringLiteral("Text1")); }
    QString value(QWidget* s, int i) { return s->findChild<QLabel*>(QStringLiteral("Label5_%1").arg(i))->text(); }
    QString periodCaption(QWidget* s) { return s->findChild<QToolButton*>(QStringLiteral("CommandPeriod"))->text(); }
    std::optional<std::string> periodSetting() {
        auto settings = readSettings(Store(dir.path()));
        return settings ? settings->get("chart.period") : std::nullopt;
    }

    test::TempDir dir;
    test::ScriptedDialogs dialogs;
    Navigator navigator{dir.path(), dialogs};
};

TEST_F(PeriodScreen, F9StepsThroughWeeksAndMonthsAndThePanelShowsTheBar) {
    ChartScreen* s = openChart();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(periodCaption(s), QStringLiteral("日线"));
    EXPECT_EQ(value(s, 1), QStringLiteral("13.01"));
    struct Step {
        QString caption;
        std::vector<std::pair<int, const char*>> labels;  // value label index, text
    };
    const Step steps[] = {
        // The unfinished week: Monday's open, the highest high, the lowest low, Tuesday's close,
        // the volume of both days; its change from the week before's close 13.04; the levels
        // over three weeks (highs 13.14, 13.19, 13.21; lows from 12.80; closes 12.99, 13.04, 13.06).
        {QStringLiteral("周线"),
         {{0, "20250225"},
          {1, "13.00"},
          {2, "13.21"},
          {3, "12.90"},
          {4, "13.06"},
          {5, "2601.00"},
          {6, "13.04"},
          {7, "0.15%"},
          // 高价3, 焦点3, 低价3 over this week and the two before.
          {9, "13.21"},
          {10, "13.03"},
          {11, "12.80"}}},
        // February so far: 17 trading days from the 3rd, January closing at 12.89.
        {QStringLiteral("月线"), {{0, "20250225"}, {1, "12.85"}, {4, "13.06"}, {5, "21981.00"}, {6, "12.89"}}},
        {QStringLiteral("日线"), {{0, "20250225"}, {1, "13.01"}, {5, "1301.00"}}},
    };
    for (const Step& step : steps) {
        QTest::keyClick(code(s), Qt::Key_F9);
        EXPECT_EQ(periodCaption(s), step.caption);
        for (const auto& [label, text] : step.labels)
            EXPECT_EQ(value(s, label), QString::fromUtf8(text)) << step.caption.toStdString() << " " << label;
    }
    // The switch does what the key does; a moved cursor walks the bars.
    s->findChild<QToolButton*>(QStringLiteral("CommandPeriod"))->click();
    EXPECT_EQ(periodCaption(s), QStringLiteral("周线"));
    QTest::keyClick(code(s), Qt::Key_Left);
    EXPECT_EQ(value(s, 0), QStringLiteral("20250221"));
    EXPECT_EQ(value(s, 1), QStringLiteral("12.95"));
    QTest::keyClick(code(s), Qt::Key_F9);  // the month of that Friday
    EXPECT_EQ(value(s, 0), QStringLiteral("20250225"));
}

TEST_F(PeriodScreen, ThePeriodIsRememberedOnlyOnceSwitched) {
    ChartScreen* s = openChart();
    ASSERT_NE(s, nullptr);
    QTest::keyClick(code(s), Qt::Key_F5);  // another choice is saved, the period is not
    EXPECT_FALSE(periodSetting());
    QTest::keyClick(code(s), Qt::Key_F9);
    QTest::keyClick(code(s), Qt::Key_F9);
    EXPECT_EQ(periodSetting(), "month");
    QTest::keyClick(code(s), Qt::Key_Escape);
    QApplication::processEvents();
    navigator.close(navigator.find(ScreenId::Query));
    QApplication::processEvents();
    s = openChart();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(periodCaption(s), QStringLiteral("月线"));
    EXPECT_EQ(s->session().period(), ChartPeriod::Month);
    EXPECT_EQ(value(s, 1), QStringLiteral("12.85"));
    QTest::keyClick(code(s), Qt::Key_F9);
    EXPECT_EQ(periodSetting(), "day");  // once there, the key follows the choice
}

class PeriodCli : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<StockDayRecord> huge;
        for (std::int32_t date : {20250102, 20250103, 20250106})
            huge.push_back(bar(date, 10000, 10000, 10000, 10000, 2'000'000'000, 1'500'000'000));
        test::StoreBuilder(dir.path())
            .days(Market::Shanghai, "600001", yearEndDays())
            .days(Market::Shanghai, "600002", huge)
            .days(Market::Shanghai, "600003", test::weekdayDays(20240101, 302));
    }
    test::CliRun cli(std::vector<std::string> args) {
        args.insert(args.begin(), {"--appdir", dir.path().string()});
        return test::runCli(args);
    }
    test::TempDir dir;
};

TEST_F(PeriodCli, DaysPrintsThePeriodBars) {
    const std::string header = "Date\tOpen\tHigh\tLow\tClose\tVolume\tAmount\n";
    struct Case {
        std::vector<std::string> args;
        std::string rows;
    };
    const Case cases[] = {
        {{"600001", "--period", "week"},
         "20250103\t10000\t11000\t9800\t10400\t570\t5950\n"
         "20250124\t10400\t10900\t10350\t10800\t300\t3200\n"
         "20250204\t10800\t11200\t10500\t10600\t430\t4700\n"},
        {{"600001", "--period", "month", "--last", "2"},
         "20250124\t10700\t11000\t10300\t10800\t570\t6050\n"
         "20250204\t10800\t11200\t10500\t10600\t430\t4700\n"},
        {{"600001", "--period", "day", "--last", "1"}, "20250204\t11100\t11150\t10500\t10600\t180\t1950\n"},
        // Sums beyond a Long's range, whole.
        {{"600002", "--period", "month"}, "20250106\t10000\t10000\t10000\t10000\t6000000000\t4500000000\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"days", "sh"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto run = cli(args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, header + c.rows) << c.args[2];
    }
    EXPECT_EQ(cli({"days", "sh", "600001", "--period", "year"}).status, 2);
    EXPECT_EQ(cli({"days", "sh", "600001", "--period", "week", "--raw"}).status, 2);
}

TEST_F(PeriodCli, IndicatorsOverWeeklyBars) {
    const auto run = cli({"indicators", "sh", "600003", "--period", "week", "--last", "1"});
    ASSERT_EQ(run.status, 0) << run.err;
    // MA5 of the weekly closes 12.89, 12.94, 12.99, 13.04 (Fridays) and 13.06 (this Tuesday).
    EXPECT_TRUE(run.out.find("\n20250225\t12.984\t") != std::string::npos) << run.out;
    const auto all = cli({"indicators", "sh", "600003", "--period", "month"});
    ASSERT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(std::count(all.out.begin(), all.out.end(), '\n'), 1 + 14);  // Jan 2024 .. Feb 2025
    EXPECT_EQ(cli({"indicators", "sh", "600003", "--period", "quarter"}).status, 2);
}

// Whether the picture shows colour within a pixel of x twips across, y twips down the chart area.
bool colourNear(const QImage& image, double x, double y, const QColor& colour) {
    const int px = static_cast<int>(std::lround(x / 15.0)), py = static_cast<int>(std::lround((2040 + y) / 15.0));
    for (int dx = -1; dx <= 1; ++dx)
        if (image.pixelColor(px + dx, py) == colour) return true;
    return false;
}

TEST_F(PeriodCli, ChartDrawsTheWeeklyCandles) {
    // Three weekly bars: highs up to 11.20, lows down to 9.80, so k = 2860 / 140 twips a fen.
    const auto png = dir / "week.png";
    const auto run = cli({"chart", "sh", "600001", "--period", "week", "--png", png.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "File\tFirst\tLast\tDays\n" + png.string() + "\t1\t3\t3\n");
    const QImage week(QString::fromStdString(png.string()));
    ASSERT_FALSE(week.isNull());
    const QColor red(255, 0, 0), cyan(0, 255, 255);
    // Week 1 rises from 10.00 to 10.40 with a high of 11.00: its upper shadow runs at x = 150 from
    // y = 409 to 1634. The first day alone reaches only 10.50 (y = 1430).
    EXPECT_TRUE(colourNear(week, 150, 900, red));
    // Week 3 falls from 10.80 to 10.60 under a high of 11.20 (y = 0): cyan above its open at
    // y = 817, where the third day (high 11.00, y = 409) has nothing.
    EXPECT_TRUE(colourNear(week, 530, 200, cyan));
    const auto dailyPng = dir / "day.png";
    ASSERT_EQ(cli({"chart", "sh", "600001", "--png", dailyPng.string()}).status, 0);
    const QImage day(QString::fromStdString(dailyPng.string()));
    EXPECT_FALSE(colourNear(day, 150, 900, red));
    EXPECT_FALSE(colourNear(day, 530, 200, cyan));
}

}  // namespace
}  // namespace hf
