// Weekly and monthly bars: aggregation against hand-computed tables, wide sums, the fields a bar
// carries, the chart session's switch between periods, and the real sample's bars against a plain
// aggregation written here.
#include "chart/period_bars.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <map>

#include "chart/chart_session.h"
#include "chart/period_days.h"
#include "chart/store_builder.h"
#include "import/bar_import.h"
#include "store/absent_values.h"
#include "store/events_file.h"
#include "store/record_file.h"
#include "store/startup.h"
#include "store/store.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

namespace fs = std::filesystem;

using test::bar;
using test::yearEndDays;

TEST(PeriodBars, HandComputedWeeksAndMonths) {
    struct Case {
        ChartPeriod period;
        std::vector<PeriodBar> expected;
    };
    const Case cases[] = {
        {ChartPeriod::Week,
         {
             // The week across the year end and its holiday, dated by its Friday.
             {20250103, 10000, 11000, 9800, 10400, 570, 5950, 20241230, 4},
             {20250124, 10400, 10900, 10350, 10800, 300, 3200, 20250124, 1},
             // The current week as it stands.
             {20250204, 10800, 11200, 10500, 10600, 430, 4700, 20250203, 2},
         }},
        {ChartPeriod::Month,
         {
             {20241231, 10000, 10800, 9800, 10700, 300, 3100, 20241230, 2},
             // January across the suspension.
             {20250124, 10700, 11000, 10300, 10800, 570, 6050, 20250102, 3},
             {20250204, 10800, 11200, 10500, 10600, 430, 4700, 20250203, 2},
         }},
    };
    for (const Case& c : cases) EXPECT_EQ(periodBars(yearEndDays(), c.period), c.expected) << periodKey(c.period);
    // Daily bars are the days themselves, one each even where a date repeats.
    auto days = yearEndDays();
    days.push_back(days.back());
    const auto daily = periodBars(days, ChartPeriod::Day);
    ASSERT_EQ(daily.size(), days.size());
    EXPECT_EQ(daily[2], (PeriodBar{20250102, 10700, 11000, 10600, 10650, 150, 1600, 20250102, 1}));
}

TEST(PeriodBars, WeekRunsMondayToSundayAndMonthIsTheCalendarMonth) {
    struct Case {
        std::int32_t a, b;
        ChartPeriod period;
        bool same;
    };
    const Case cases[] = {
        {20241230, 20250105, ChartPeriod::Week, true},   // Monday and the Sunday after, across the year
        {20250105, 20250106, ChartPeriod::Week, false},  // Sunday and the next Monday
        {20240226, 20240303, ChartPeriod::Week, true},   // across 29 February
        {19700101, 19691229, ChartPeriod::Week, true},   // before the epoch's Thursday
        {20250131, 20250201, ChartPeriod::Month, false}, {20250101, 20250131, ChartPeriod::Month, true},
        {20241231, 20251231, ChartPeriod::Month, false},  // the same month of another year
        {20250230, 20250228, ChartPeriod::Week, false},   // no calendar day: a period of its own
    };
    for (const Case& c : cases)
        EXPECT_EQ(periodOf(c.a, c.period) == periodOf(c.b, c.period), c.same) << c.a << " " << c.b;
}

TEST(PeriodBars, SumsBeyondALongAreKeptWholeAndHeldAtTheLimitInRecords) {
    // Three days each just under a Long's range: the month sums to three times that.
    std::vector<StockDayRecord> days;
    for (std::int32_t date : {20250102, 20250103, 20250106})
        days.push_back(bar(date, 10000, 10000, 10000, 10000, 2'000'000'000, 1'500'000'000));
    const auto bars = periodBars(days, ChartPeriod::Month);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0].Volume, 6'000'000'000LL);
    EXPECT_EQ(bars[0].Amount, 4'500'000'000LL);
    EXPECT_FALSE(bars[0].volumeAtLeast);
    const auto records = periodRecords(days, bars);
    EXPECT_EQ(records[0].Volume, kLongLimit);
    EXPECT_EQ(records[0].Amount, kLongLimit);
    // A day stored at the limit makes the sum a lower bound.
    days[1].Amount = kLongLimit;
    EXPECT_TRUE(periodBars(days, ChartPeriod::Month)[0].amountAtLeast);
}

TEST(PeriodBars, RecordsCarryTheChangeFromTheBarBeforeAndTheStrongestMarks) {
    auto days = yearEndDays();
    days[1].SignalCode = 1;
    days[2].SignalCode = 2;
    days[3].MarkCode = 10;
    days[0].ScreenMark = 1;
    days[4].SignalFlag = kAbsentValue;
    days[0].FocusPrice3 = 10.5f;
    const auto bars = periodBars(days, ChartPeriod::Week);
    const auto r = periodRecords(days, bars);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_TRUE(isAbsent(r[0], &StockDayRecord::RefPrice));
    EXPECT_TRUE(isAbsent(r[0], &StockDayRecord::ChangeRate));
    EXPECT_FLOAT_EQ(r[1].RefPrice, 10.4f);
    EXPECT_FLOAT_EQ(r[1].ChangeRate, static_cast<float>((10800.0 / 10400 - 1) * 100));
    EXPECT_EQ(r[0].MarkCode, 10);
    EXPECT_EQ(r[0].ScreenMark, 1);
    EXPECT_EQ(r[1].MarkCode, 0);
    EXPECT_EQ(r[2].ScreenMark, 0);
    // The import's levels with bars for days: none on the first bars, over three weeks on the third.
    for (float StockDayRecord::*f : {&StockDayRecord::FocusPrice3, &StockDayRecord::HighPrice3, &StockDayRecord::Ed3,
                                     &StockDayRecord::VolumeRatio})
        EXPECT_TRUE(isAbsent(r[0], f));
    EXPECT_FLOAT_EQ(r[2].HighPrice3, 11.2f);
    EXPECT_FLOAT_EQ(r[2].LowPrice3, 9.8f);
    EXPECT_FLOAT_EQ(r[2].FocusPrice3, 10.6f);
    EXPECT_NEAR(r[2].Ed3, 0.0f, 1e-4);
    EXPECT_TRUE(isAbsent(r[2], &StockDayRecord::HighPrice6));
    EXPECT_TRUE(isAbsent(r[2], &StockDayRecord::VolumeRatio));
    for (const StockDayRecord& one : r) EXPECT_TRUE(isAbsent(one, &StockDayRecord::SignalFlag));
    EXPECT_EQ(r[2].Date, 20250204);
    EXPECT_EQ(r[2].Open, 10800);
}

class PeriodSession : public ::testing::Test {
protected:
    void SetUp() override {
        days = test::weekdayDays(20240101, 300);
        test::StoreBuilder(dir.path()).name(Market::Shanghai, "600001", "甲").days(Market::Shanghai, "600001", days);
    }
    ChartSession shown() {
        ChartSession s(dir.path());
        EXPECT_TRUE(*s.showStock(Market::Shanghai, "600001"));
        return s;
    }
    test::TempDir dir;
    std::vector<StockDayRecord> days;
};

TEST_F(PeriodSession, SwitchingKeepsTheBarThatHoldsTheSelectedDay) {
    ChartSession s = shown();
    // An older window: its newest day selected, then two days back.
    ASSERT_TRUE(s.earlier());
    ASSERT_TRUE(s.earlier());
    ASSERT_TRUE(*s.moveSelected(-1));
    ASSERT_TRUE(*s.moveSelected(-1));
    const std::int32_t day = s.selected()->Date;
    ASSERT_TRUE(s.setPeriod(ChartPeriod::Week));
    const auto weeks = periodBars(days, ChartPeriod::Week);
    EXPECT_EQ(s.dayCount(), static_cast<std::int64_t>(weeks.size()));
    ASSERT_NE(s.selected(), nullptr);
    const auto week = s.selectedPeriodBar();
    ASSERT_TRUE(week);
    EXPECT_LE(week->firstDate, day);
    EXPECT_GE(week->Date, day);
    EXPECT_EQ(s.selected()->Date, week->Date);
    ASSERT_TRUE(s.setPeriod(ChartPeriod::Month));
    EXPECT_LE(s.selectedPeriodBar()->firstDate, day);
    EXPECT_GE(s.selected()->Date, day);
    EXPECT_EQ(s.selected()->Date / 100, day / 100);
    // Back to days without moving: the day chosen at first, in a window that holds it.
    ASSERT_TRUE(s.setPeriod(ChartPeriod::Day));
    EXPECT_EQ(s.selected()->Date, day);
    EXPECT_EQ(s.dayCount(), 300);
    EXPECT_FALSE(s.selectedPeriodBar());
    // A bar moved to stands for its last trading day.
    ASSERT_TRUE(s.setPeriod(ChartPeriod::Month));
    ASSERT_TRUE(*s.moveSelected(-1));
    const std::int32_t monthEnd = s.selected()->Date;
    ASSERT_TRUE(s.setPeriod(ChartPeriod::Day));
    EXPECT_EQ(s.selected()->Date, monthEnd);
    EXPECT_EQ(s.dayCount(), 300);
    // The newest bar is the current, unfinished week; paging and zoom work on bars.
    ChartSession fresh = shown();
    ASSERT_TRUE(fresh.setPeriod(ChartPeriod::Week));
    EXPECT_EQ(fresh.selected()->Date, days.back().Date);
    EXPECT_EQ(fresh.shownDays(), std::min<std::int64_t>(60, fresh.dayCount()));
    ASSERT_TRUE(fresh.zoom(-1));
    EXPECT_EQ(fresh.shownDays(), 40);
    ASSERT_TRUE(fresh.earlier());
    EXPECT_EQ(fresh.windowStart(), 1);
}

TEST_F(PeriodSession, IndicatorsAreComputedOnTheBars) {
    ChartSession s = shown();
    ASSERT_TRUE(s.setPeriod(ChartPeriod::Month));
    const auto months = periodBars(days, ChartPeriod::Month);
    ASSERT_EQ(s.indicators().size(), months.size());
    for (std::size_t i = 4; i < months.size(); ++i) {
        double sum = 0;
        for (std::size_t k = i - 4; k <= i; ++k) sum += months[k].Close / 1000.0;
        EXPECT_NEAR(s.indicators().ma[0][i], sum / 5, 1e-9) << i;
    }
    EXPECT_TRUE(std::isnan(s.indicators().ma[0][3]));
    // The panel shows the bar: its date, its close, its whole volume.
    const PanelTexts texts = selectedPanelTexts(s);
    EXPECT_EQ(texts[0], std::to_string(months.back().Date));
    EXPECT_EQ(texts[5], std::to_string(months.back().Volume) + ".00");
}

TEST_F(PeriodSession, AdjustedWeeklyBarsApplyTheEventBeforeAggregating) {
    // Week of 6 Jan 2025: 20.00 on Monday and Tuesday, 10送10 from Wednesday, 10.00 after it.
    std::vector<StockDayRecord> d;
    for (std::int32_t date : {20241230, 20241231, 20250102, 20250103, 20250106, 20250107})
        d.push_back(bar(date, 20000, 20200, 19800, 20000, 100, 2000));
    for (std::int32_t date : {20250108, 20250109, 20250110})
        d.push_back(bar(date, 10000, 10100, 9900, 10000, 100, 1000));
    test::StoreBuilder(dir.path()).days(Market::Shanghai, "600002", d);
    ASSERT_TRUE(writeEvents(Store(dir.path()), Market::Shanghai, {ExRightsEvent{"600002", 20250108, 0, 10, 0, 0, 0}}));
    ChartSession s(dir.path());
    ASSERT_TRUE(s.setPeriod(ChartPeriod::Week));
    ASSERT_TRUE(*s.showStock(Market::Shanghai, "600002"));
    ASSERT_EQ(s.history().size(), 2u);
    const StockDayRecord stored = s.history()[1];
    EXPECT_EQ(std::vector<std::int32_t>({stored.Open, stored.High, stored.Low, stored.Close}),
              std::vector<std::int32_t>({20000, 20200, 9900, 10000}));
    EXPECT_FLOAT_EQ(stored.RefPrice, 20.0f);
    ASSERT_TRUE(s.setAdjusted(true));
    const StockDayRecord adjusted = s.history()[1];
    EXPECT_EQ(std::vector<std::int32_t>({adjusted.Open, adjusted.High, adjusted.Low, adjusted.Close}),
              std::vector<std::int32_t>({10000, 10100, 9900, 10000}));
    EXPECT_EQ(adjusted.Volume, 500);
    EXPECT_EQ(adjusted.Amount, 5000);
    // The week before, adjusted too: no change across the event.
    EXPECT_FLOAT_EQ(adjusted.RefPrice, 10.0f);
    EXPECT_FLOAT_EQ(adjusted.ChangeRate, 0.0f);
    EXPECT_EQ(s.history()[0].Date, 20250103);
}

// The Monday (as days since the epoch) of a date, by the C library's calendar.
long mondayOf(std::int32_t date) {
    std::tm t{};
    t.tm_year = date / 10000 - 1900;
    t.tm_mon = date / 100 % 100 - 1;
    t.tm_mday = date % 100;
    t.tm_hour = 12;
    const std::time_t when = timegm(&t);
    const long day = static_cast<long>(when / 86400);
    return day - (t.tm_wday + 6) % 7;
}

TEST(PeriodBarsOnRealBars, SampleWeeksAndMonthsMatchAPlainAggregation) {
    test::TempDir dir;
    const fs::path app = dir.path() / "app";
    ASSERT_TRUE(prepareStore(app).empty());
    std::vector<fs::path> paths;
    for (const char* stock : {"sh600519", "sh601012", "sz000001", "sz300750"})
        paths.push_back(test::sharedDataDir() / "tdx-sample" / "vipdoc" / std::string(stock, 2) / "lday" /
                        (std::string(stock) + ".day"));
    BarImportOptions options;
    options.flush = false;
    ASSERT_FALSE(importBars(app, paths, options).error);
    for (const auto& [market, code] :
         {std::pair{"shdata", "600519"}, {"shdata", "601012"}, {"szdata", "000001"}, {"szdata", "300750"}}) {
        auto file = DayFile::open(app / market / (std::string(code) + ".day"), RecordFile::Access::ReadOnly);
        ASSERT_TRUE(file);
        const auto days = *file->readRange(1, file->count());
        ASSERT_GT(days.size(), 200u);
        for (ChartPeriod period : {ChartPeriod::Week, ChartPeriod::Month}) {
            // Plain: group by the Monday or by year and month, in file order.
            std::vector<PeriodBar> plain;
            long key = -1;
            for (const StockDayRecord& d : days) {
                const long k = period == ChartPeriod::Week ? mondayOf(d.Date) : d.Date / 100;
                if (plain.empty() || k != key) {
                    plain.push_back({d.Date, d.Open, d.High, d.Low, d.Close, 0, 0, d.Date, 0});
                    key = k;
                }
                PeriodBar& b = plain.back();
                b.Date = d.Date;
                b.High = std::max(b.High, d.High);
                b.Low = std::min(b.Low, d.Low);
                b.Close = d.Close;
                b.Volume += d.Volume;
                b.Amount += d.Amount;
                ++b.dayCount;
            }
            EXPECT_EQ(periodBars(days, period), plain) << code << " " << periodKey(period);
        }
    }
}

}  // namespace
}  // namespace hf
