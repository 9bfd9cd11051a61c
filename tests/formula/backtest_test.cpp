// The backtest: forward returns worked out by hand on small markets, the price-limit rule of the
// entry day, the adjusted basis, a differential test against a plain per-day loop over random
// stores, and a run over the real sample.
#include "backtest/backtest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "backtest/backtest_csv.h"
#include "chart/store_builder.h"
#include "formula/stock_series.h"
#include "formula_test_support.h"
#include "import/bar_import.h"
#include "import/demo_import.h"
#include "store/events_file.h"
#include "store/record_file.h"
#include "store/security_code.h"
#include "store/startup.h"
#include "support/temp_dir.h"

namespace hf::test {
namespace {

namespace fs = std::filesystem;

// A day of a hand-made stock: date 202401dd, open and close in yuan, the stored reference price
// being the close before (absent on the first day).
std::vector<StockDayRecord> handDays(const std::vector<std::pair<double, double>>& openClose) {
    // Prices are stored in thousandths, rounded from yuan; High and Low come from the open and
    // close only.
    std::vector<StockDayRecord> days;
    for (std::size_t i = 0; i < openClose.size(); ++i) {
        StockDayRecord d;
        d.Date = 20240101 + static_cast<std::int32_t>(i);
        d.Open = static_cast<std::int32_t>(std::lround(openClose[i].first * 1000));
        d.Close = static_cast<std::int32_t>(std::lround(openClose[i].second * 1000));
        d.High = std::max(d.Open, d.Close);
        d.Low = std::min(d.Open, d.Close);
        d.Volume = 1000;
        d.Amount = 10000;
        // days.back() is read before the push, so it is the previous day's close.
        d.RefPrice = i == 0 ? 0.0f : static_cast<float>(days.back().Close / 1000.0);
        days.push_back(d);
    }
    return days;
}

// Records 1-5 flat at 10 yuan (a listing's first days trade without a limit), then:
//   r6  10    → 10.5   signal (C > REF(C,1))
//   r7  11.55 → 11.55  signal; opens at its up-limit (10.5 × 1.1): r6's signal cannot be bought
//   r8  11    → 11.2
//   r9  11.3  → 11.5   signal
//   r10 11.4  → 12     signal
//   r11 12    → 11.8
const std::vector<std::pair<double, double>> kStockA = {{10, 10},     {10, 10},   {10, 10},       {10, 10},
                                                        {10, 10},     {10, 10.5}, {11.55, 11.55}, {11, 11.2},
                                                        {11.3, 11.5}, {11.4, 12}, {12, 11.8}};

class Backtest : public ::testing::Test {
protected:
    fs::path app() const { return m_dir.path() / "app"; }

    // Both markets are always requested. The sink collects hits only when a vector is given and
    // returns success so the run goes on. A failed run is recorded as a test failure and yields an
    // empty outcome.
    BacktestOutcome run(const std::string& formula, std::int32_t from, std::int32_t to, std::vector<int> holds,
                        std::vector<BacktestHit>* hits = nullptr) {
        const BacktestRequest request{{Market::Shanghai, Market::Shenzhen}, from, to, std::move(holds)};
        const auto sink = [&](const BacktestHit& h) {
            if (hits) hits->push_back(h);
            return success();
        };
        auto outcome = runBacktest(app(), compiled(formula), request, sink);
        EXPECT_TRUE(outcome) << (outcome ? "" : outcome.error().message());
        return outcome ? std::move(*outcome) : BacktestOutcome{};
    }

    TempDir m_dir;
};

TEST_F(Backtest, HandMadeMarketReturnsAsWorkedOutByHand) {
    // The index is stored with the same days as 600001, so any counting of it would show up in
    // stocks and in the hits.
    StoreBuilder(app())
        .name(Market::Shanghai, "000001", "上证指数")
        .days(Market::Shanghai, "000001", handDays(kStockA))
        .name(Market::Shanghai, "600001", "甲股份")
        .days(Market::Shanghai, "600001", handDays(kStockA));
    std::vector<BacktestHit> hits;
    const BacktestOutcome out = run("C>REF(C,1)", 20240101, 20240131, {1, 2}, &hits);

    // The index is neither signal nor market; day 1 (REF undefined) is no signal.
    EXPECT_EQ(out.stocks, 1);
    EXPECT_EQ(out.stocksWithHits, 1);
    ASSERT_EQ(hits.size(), 4u);
    // Signals fall on r6, r7, r9 and r10. r8 closes at 11.2, below r7's 11.55, and r11 falls from
    // 12.
    const std::int32_t hitDates[] = {20240106, 20240107, 20240109, 20240110};
    for (std::size_t k = 0; k < hits.size(); ++k) EXPECT_EQ(hits[k].date, hitDates[k]);
    // r6's entry day r7 opens at 11.55 = 10.5 × 1.1, so the signal is left out for both hold
    // periods.
    EXPECT_EQ(hits[0].returns[0].leftOut, LeftOut::OpensAtUpLimit);
    EXPECT_EQ(hits[0].returns[1].leftOut, LeftOut::OpensAtUpLimit);
    // r7's signal: bought at r8's open 11, sold at r9's close 11.5 (hold 1), r10's close 12 (hold 2).
    EXPECT_DOUBLE_EQ(hits[1].returns[0].value, 11.5 / 11 - 1);
    EXPECT_DOUBLE_EQ(hits[1].returns[1].value, 12.0 / 11 - 1);
    // r9's signal is bought at r10's open 11.4 and sold at r11's close 11.8. Hold 2 would need an
    // r12.
    EXPECT_DOUBLE_EQ(hits[2].returns[0].value, 11.8 / 11.4 - 1);
    EXPECT_EQ(hits[2].returns[1].leftOut, LeftOut::NoLaterDay);
    // r10's entry r11 exists, but its exit r12 does not.
    EXPECT_EQ(hits[3].returns[0].leftOut, LeftOut::NoLaterDay);
    EXPECT_EQ(hits[3].name, "甲股份");

    ASSERT_EQ(out.holds.size(), 2u);
    const HoldFigures& one = out.holds[0];
    EXPECT_EQ(one.hold, 1);
    // Hold 1 keeps r7 and r9. With two values the median equals the mean, apart from float
    // rounding.
    EXPECT_EQ(one.hits.count, 2);
    EXPECT_NEAR(one.hits.mean, ((11.5 / 11 - 1) + (11.8 / 11.4 - 1)) / 2, 1e-12);
    EXPECT_NEAR(one.hits.median, one.hits.mean, 1e-7);
    EXPECT_EQ(one.hits.winShare, 1.0);
    EXPECT_EQ(one.hitsAtUpLimit, 1);
    EXPECT_EQ(one.hitsWithoutLaterDay, 1);
    EXPECT_EQ(out.holds[1].hits.count, 1);
    // Hold 2 keeps only r7; r9 and r10 both lack a later day.
    EXPECT_EQ(out.holds[1].hitsWithoutLaterDay, 2);

    // The market: every day r1 .. r11. Hold 1 returns: r1-r3 0, r4 0.05, r5 0.155, r6 at limit,
    // r7 11.5/11-1, r8 12/11.3-1, r9 11.8/11.4-1, r10 and r11 without a later day.
    const std::vector<double> market = {0, 0, 0, 0.05, 11.55 / 10 - 1, 11.5 / 11 - 1, 12 / 11.3 - 1, 11.8 / 11.4 - 1};
    // The market has 11 days. Taking away r6 at the limit and r10 and r11 without an exit leaves
    // 8.
    EXPECT_EQ(one.market.count, 8);
    EXPECT_EQ(one.marketAtUpLimit, 1);
    EXPECT_EQ(one.marketWithoutLaterDay, 2);
    double sum = 0;
    for (double r : market) sum += r;
    EXPECT_NEAR(one.market.mean, sum / 8, 1e-12);
    // Sorted, the 8 values are 0, 0, 0, 0.035, 0.045, 0.05, 0.062 and 0.155; the median is the
    // mean of the middle two. Five are above 0, so winShare is 5/8.
    EXPECT_NEAR(one.market.median, ((11.8 / 11.4 - 1) + (11.5 / 11 - 1)) / 2, 1e-7);
    EXPECT_EQ(one.market.winShare, 5.0 / 8);
}

TEST_F(Backtest, ReturnsReadPastTheRangeAndSignalsStayInsideIt) {
    StoreBuilder(app()).name(Market::Shanghai, "600001", "甲股份").days(Market::Shanghai, "600001", handDays(kStockA));
    std::vector<BacktestHit> hits;
    // The range is only r9, yet its exit on r11 is read past the range end.
    const BacktestOutcome out = run("C>REF(C,1)", 20240109, 20240109, {1}, &hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_DOUBLE_EQ(hits[0].returns[0].value, 11.8 / 11.4 - 1);  // exit on r11, after the range
    ASSERT_EQ(out.days.size(), 1u);
    EXPECT_EQ(out.days[0].date, 20240109);
    EXPECT_EQ(out.days[0].hits, 1);
    EXPECT_EQ(out.holds[0].market.count, 1);
}

// The entry day's limit: 10 % for a main-board stock, 5 % under risk warning, none in a
// listing's first five days; the limit price is rounded to the fen.
TEST_F(Backtest, EntryDayOpeningAtItsUpLimitIsLeftOut) {
    struct Case {
        const char* name;
        // The entry day is the record after the signal.
        int entryRecord;  // the day opening higher, 1-based
        double open;      // after a close of 10
        double close;
        bool leftOut;
    };
    const Case cases[] = {
        {"甲股份", 8, 11.0, 10, true},
        {"甲股份", 8, 10.99, 10, false},
        {"ST甲", 8, 10.5, 10, true},
        {"*ST甲", 8, 10.49, 10, false},
        {"甲股份", 8, 10.5, 10, false},
        {"甲股份", 5, 11.0, 10, false},
        {"甲股份", 6, 11.0, 10, true},
        // One price all day above the close before in a listing's first days: locked up.
        {"甲股份", 3, 14.4, 14.4, true},
        {"甲股份", 8, 10.2, 10.2, false},
        {"甲股份", 3, 10, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " record " + std::to_string(c.entryRecord) + " open " +
                     std::to_string(c.open));
        // Ten flat days at 10, with the entry record replaced. The formula's DATE picks record
        // entryRecord−1, dated 20240100+entryRecord−1.
        std::vector<std::pair<double, double>> days(10, {10, 10});
        days[static_cast<std::size_t>(c.entryRecord - 1)] = {c.open, c.close};
        // The store is wiped for each case, so the name and days of one case do not carry over.
        fs::remove_all(app());
        StoreBuilder(app()).name(Market::Shanghai, "600001", c.name).days(Market::Shanghai, "600001", handDays(days));
        const BacktestOutcome out =
            run("DATE=" + std::to_string(20240100 + c.entryRecord - 1), 20240101, 20240131, {1});
        EXPECT_EQ(out.holds[0].hitsAtUpLimit, c.leftOut ? 1 : 0);
        EXPECT_EQ(out.holds[0].hits.count, c.leftOut ? 0 : 1);
    }
}

TEST_F(Backtest, ReturnsAcrossAnExRightsDayAreOnTheAdjustedBasis) {
    // A ten-for-ten bonus on r8 halves the price: 10 before, 5 from r8 on, then 5.5 on r9.
    std::vector<std::pair<double, double>> prices(7, {10, 10});
    prices.insert(prices.end(), {{5, 5}, {5, 5.5}, {5.5, 5.5}});
    auto days = handDays(prices);
    // r8's stored reference is set to 5, in place of the previous close of 10 that handDays gives
    // it.
    days[7].RefPrice = 5.0f;
    StoreBuilder(app()).name(Market::Shanghai, "600001", "甲股份").days(Market::Shanghai, "600001", days);
    ASSERT_TRUE(writeEvents(Store(app()), Market::Shanghai, {ExRightsEvent{"600001", 20240108, 0, 10, 0, 0, 0}}));
    std::vector<BacktestHit> hits;
    run("DATE=20240106 OR DATE=20240107", 20240101, 20240131, {1}, &hits);
    ASSERT_EQ(hits.size(), 2u);
    // r6's signal buys at r7's open of 10, which is 5 on the adjusted basis, and sells at r8's
    // close of 5, for 0. r7's signal buys at 5 on r8 and sells at 5.5 on r9, for 0.1.
    EXPECT_DOUBLE_EQ(hits[0].returns[0].value, 0.0);                // bought 10 (5 adjusted) on r7, 5 on r8
    EXPECT_DOUBLE_EQ(hits[1].returns[0].value, 5500.0 / 5000 - 1);  // bought 5 on r8, 5.5 on r9
}

TEST_F(Backtest, ProgressCanStopTheRunAndTheRangeStartsFromTheNewestDay) {
    StoreBuilder(app())
        .name(Market::Shanghai, "600001", "甲股份")
        .days(Market::Shanghai, "600001", handDays(kStockA))
        .name(Market::Shanghai, "600002", "乙股份")
        .days(Market::Shanghai, "600002", handDays({{10, 10}, {10, 10}}));
    std::vector<std::size_t> told;
    const BacktestRequest request{{Market::Shanghai}, 20240101, 20240131, {1}};
    // No sink is given. Progress is packed as done·10+total over 2 stocks. The callback returns
    // false once one stock is done, so told holds (0,2) and (1,2), and the run ends with the
    // cancel error.
    auto stopped = runBacktest(app(), compiled("C>1"), request, {}, [&](std::size_t done, std::size_t total) {
        told.push_back(done * 10 + total);
        return done < 1;
    });
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error().message(), "回测已取消");
    EXPECT_EQ(told, (std::vector<std::size_t>{2, 12}));

    const auto newest = newestStoredDay(app(), {Market::Shanghai, Market::Shenzhen});
    // The result is checked twice: once that the lookup succeeded, and once that a day was found.
    ASSERT_TRUE(newest && *newest);
    EXPECT_EQ(**newest, 20240111);
    EXPECT_EQ(yearsBefore(20240111, 3), 20210111);
    // 2021 has no 29 February, so three years before 20240229 is 20210228.
    EXPECT_EQ(yearsBefore(20240229, 3), 20210228);
}

TEST(BacktestRequests, RefusalsNameWhatIsWrong) {
    struct Case {
        const char* holds;
        const char* message;  // empty: accepted
    };
    // Spaces and the full-width comma are accepted. An empty item, a trailing comma or a sign
    // fails the format message; 0 and 251 are in the right form but out of range, and the message
    // names the value. A repeat is named, and nine periods are more than the eight allowed.
    const Case cases[] = {
        {"1,5,10,20", ""},
        {"3", ""},
        {" 1, 5，10 ", ""},
        {"1,,5", "持有天数应为1到250之间的整数，用逗号分隔，如“1,5,10,20”"},
        {"1,5,", "持有天数应为1到250之间的整数，用逗号分隔，如“1,5,10,20”"},
        {"-1", "持有天数应为1到250之间的整数，用逗号分隔，如“1,5,10,20”"},
        {"0", "持有天数应在1到250之间，现为0"},
        {"251", "持有天数应在1到250之间，现为251"},
        {"5,1,5", "持有天数5重复"},
        {"1,2,3,4,5,6,7,8,9", "持有天数应有1到8个"},
    };
    for (const Case& c : cases) {
        const auto holds = parseHoldList(c.holds);
        EXPECT_EQ(holds ? std::string() : holds.error().message(), c.message) << c.holds;
    }
    EXPECT_EQ(*parseHoldList(" 1, 5，10 "), (std::vector<int>{1, 5, 10}));
    EXPECT_EQ(checkBacktestRequest({{}, 20240230, 20240301}).error().message(),
              "日期“20240230”不是有效的日期，应为YYYYMMDD");
    // 20240230 does not exist as a date, and an end before the start is refused with both dates
    // named.
    EXPECT_EQ(checkBacktestRequest({{}, 20240301, 20240229}).error().message(), "结束日期20240229早于开始日期20240301");
}

// --- differential test: the run against a plain loop over every day of every whole file ---

struct PlainFigures {
    // The plain loop's returns, and its counts of hits that were left out.
    std::vector<double> hits, market;
    std::int64_t hitsAtLimit = 0, hitsNoLater = 0;
};

// It reads each whole file and keeps only the events for that code. It evaluates the formula over
// every day on the adjusted days, then looks at each day inside the range one at a time. The limit
// rule reads the stored, unadjusted records; the return reads the adjusted days.
PlainFigures plainBacktest(const fs::path& app, const std::string& formula, std::int32_t from, std::int32_t to,
                           int hold, const std::vector<std::string>& codes) {
    PlainFigures f;
    const auto events = readEvents(Store(app), Market::Shanghai);
    for (const std::string& code : codes) {
        auto file = DayFile::open(app / "shdata" / (code + ".day"), RecordFile::Access::ReadOnly);
        auto stored = file->readRange(1, file->count());
        std::vector<ExRightsEvent> own;
        for (const ExRightsEvent& e : *events)
            if (e.code == code) own.push_back(e);
        const auto days = formulaDays(*stored, own, priceDecimals(Market::Shanghai, code));
        const CompiledFormula compiledFormula = compiled(formula);
        const StockSeries series(days, *stored);
        FormulaEvaluation evaluation(compiledFormula, series);
        const Series condition = evaluation.condition();
        for (std::size_t i = 0; i < days.size(); ++i) {
            if (days[i].Date < from || days[i].Date > to) continue;
            // A NaN condition, as on the days before the formula has enough history, is no signal.
            const bool hit = !std::isnan(condition[i]) && condition[i] != 0;
            const std::size_t entry = i + 1, exit = i + 1 + static_cast<std::size_t>(hold);
            bool atLimit = false;
            if (entry < days.size()) {
                const StockDayRecord& e = (*stored)[entry];
                const double ref = e.RefPrice > 0 ? e.RefPrice : (*stored)[entry - 1].Close / 1000.0;
                const bool onePrice = e.Open == e.High && e.High == e.Low && e.Low == e.Close;
                // From the sixth record on, the entry is left out when its open is within half a
                // fen of ref × 1.1 or above it. Before that, only a one-price day more than half a
                // fen above ref is left out.
                atLimit = entry >= 5 ? e.Open / 1000.0 >= ref * 1.1 - 0.005 : onePrice && e.Open / 1000.0 > ref + 0.005;
            }
            if (hit && atLimit) ++f.hitsAtLimit;
            if (hit && !atLimit && exit >= days.size()) ++f.hitsNoLater;
            // Left-out days drop out of both lists. The market list takes every remaining day of
            // the range, whether it is a signal or not.
            if (atLimit || exit >= days.size()) continue;
            const double r = static_cast<double>(days[exit].Close) / days[entry].Open - 1;
            f.market.push_back(r);
            if (hit) f.hits.push_back(r);
        }
    }
    return f;
}

// An empty list checks only that the count is zero. The median is taken from returns rounded to
// float, and the win share counts returns strictly above 0.
void expectFigures(const ReturnFigures& got, std::vector<double> returns) {
    ASSERT_EQ(got.count, static_cast<std::int64_t>(returns.size()));
    if (returns.empty()) return;
    double sum = 0;
    for (double r : returns) sum += r;
    std::ranges::sort(returns);
    const std::size_t n = returns.size();
    // The run keeps returns as floats for the median.
    const auto f = [&](std::size_t k) { return static_cast<double>(static_cast<float>(returns[k])); };
    const double median = n % 2 ? f(n / 2) : (f(n / 2 - 1) + f(n / 2)) / 2;
    EXPECT_NEAR(got.mean, sum / static_cast<double>(n), 1e-12);
    EXPECT_DOUBLE_EQ(got.median, median);
    EXPECT_EQ(got.winShare, static_cast<double>(std::ranges::count_if(returns, [](double r) { return r > 0; })) /
                                static_cast<double>(n));
}

TEST_F(Backtest, AgreesWithAPlainPerDayLoopOverRandomStores) {
    // A fixed seed keeps the random stores the same on every run.
    std::mt19937 random(24);
    std::int64_t leftOutAtLimit = 0;
    const char* const formulas[] = {"C>MA(C,5)", "CROSS(MA(C,3),MA(C,8))", "EMA(C,4)>REF(C,2)", "C>O"};
    for (int round = 0; round < 6; ++round) {
        fs::remove_all(app());
        StoreBuilder builder(app());
        std::vector<std::string> codes;
        std::vector<ExRightsEvent> events;
        for (int s = 0; s < 5; ++s) {
            const std::string code = "60000" + std::to_string(s);
            // Each of the five stocks has 2 to 90 days, starting on the same first trading day.
            const int n = std::uniform_int_distribution<int>(2, 90)(random);
            const auto dates = tradingDays(20240102, n);
            std::vector<StockDayRecord> days;
            double close = 10;
            for (int i = 0; i < n; ++i) {
                StockDayRecord d;
                d.Date = dates[static_cast<std::size_t>(i)];
                const int kind = std::uniform_int_distribution<int>(0, 9)(random);
                // Now and then an open at the limit above the close before.
                const double open = kind == 0 ? std::round(close * 110) / 100 : close * (1 + (kind - 5) * 0.01);
                d.RefPrice = i == 0 ? 0.0f : static_cast<float>(close);
                close = std::max(1.0, open * (1 + std::uniform_real_distribution<double>(-0.06, 0.06)(random)));
                // Prices are rounded to the fen and stored in thousandths. The close is then read
                // back from the stored value, so the next day's RefPrice matches it exactly.
                d.Open = static_cast<std::int32_t>(std::lround(open * 100)) * 10;
                d.Close = static_cast<std::int32_t>(std::lround(close * 100)) * 10;
                close = d.Close / 1000.0;
                d.High = std::max(d.Open, d.Close);
                d.Low = std::min(d.Open, d.Close);
                d.Volume = 1000;
                d.Amount = 10000;
                days.push_back(d);
            }
            // The first stock, when it has over 40 days, gets an event on its middle day, so the
            // adjusted basis is tested too.
            if (s == 0 && n > 40) events.push_back({code, days[static_cast<std::size_t>(n / 2)].Date, 2, 3, 0, 0, 0});
            builder.name(Market::Shanghai, code, "股" + std::to_string(s)).days(Market::Shanghai, code, days);
            codes.push_back(code);
        }
        ASSERT_TRUE(writeEvents(Store(app()), Market::Shanghai, events));
        const auto calendar = tradingDays(20240102, 90);
        // Both ends are drawn from the shared 90-day calendar and put in order, so a ≤ b and a
        // single-day range can occur.
        std::size_t a = std::uniform_int_distribution<std::size_t>(0, 89)(random);
        std::size_t b = std::uniform_int_distribution<std::size_t>(0, 89)(random);
        if (a > b) std::swap(a, b);
        const std::string formula = formulas[round % 4];
        SCOPED_TRACE(formula + " " + std::to_string(calendar[a]) + ".." + std::to_string(calendar[b]));
        const BacktestOutcome out = run(formula, calendar[a], calendar[b], {1, 3, 7});
        for (std::size_t k = 0; k < 3; ++k) {
            const PlainFigures plain =
                plainBacktest(app(), formula, calendar[a], calendar[b], out.holds[k].hold, codes);
            expectFigures(out.holds[k].hits, plain.hits);
            expectFigures(out.holds[k].market, plain.market);
            EXPECT_EQ(out.holds[k].hitsAtUpLimit, plain.hitsAtLimit);
            leftOutAtLimit += plain.hitsAtLimit;
            EXPECT_EQ(out.holds[k].hitsWithoutLaterDay, plain.hitsNoLater);
        }
    }
    // Without this check, random days that never opened at the limit would leave the limit rule
    // untested.
    EXPECT_GT(leftOutAtLimit, 0);  // the random days did try the limit rule
}

TEST(BacktestCurves, CumulativeMeansSkipDaysWithoutSignals) {
    const double none = std::numeric_limits<double>::quiet_NaN();
    const std::vector<BacktestDay> days = {
        {20240102, 1, {0.02}, {0.01}}, {20240103, 0, {none}, {-0.01}}, {20240104, 2, {-0.03}, {0.005}}};
    // For hold index 0, the signal curve adds a day's mean only on days that have signals. The NaN
    // day repeats 0.02, and the third day gives 0.02 − 0.03 = −0.01. The market curve adds every
    // day: 0.01, 0, 0.005.
    const CumulativeCurves c = cumulativeMeans(days, 0);
    EXPECT_EQ(c.dates, (std::vector<std::int32_t>{20240102, 20240103, 20240104}));
    const std::vector<double> hits = {0.02, 0.02, -0.01}, market = {0.01, 0, 0.005};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(c.hits[i], hits[i], 1e-15);
        EXPECT_NEAR(c.market[i], market[i], 1e-15);
    }
}

TEST(BacktestCsvRows, OneRowPerSignalWithEmptyCellsWhereLeftOut) {
    EXPECT_EQ(backtestCsvTitles({1, 5}), "日期,市场,代码,名称,持有1日收益%,持有5日收益%");
    BacktestHit hit{20240105, Market::Shenzhen, "000001", "=平安,银行", {{0.01234, LeftOut::None}, {}}};
    hit.returns[1].leftOut = LeftOut::NoLaterDay;
    // Shenzhen is written 深, the code as ="000001", and the name quoted because of its comma, with
    // an apostrophe before its leading =. Returns are ×100 to two places, and a return left out is
    // an empty cell.
    EXPECT_EQ(backtestCsvRow(hit), "20240105,深,=\"000001\",\"'=平安,银行\",1.23,");
    hit.returns[0].value = -0.5;
    EXPECT_EQ(backtestCsvRow(hit), "20240105,深,=\"000001\",\"'=平安,银行\",-50.00,");
}

// The real sample: every stock of tests/data/tdx-sample over three years.
// Drawing attributes and statements leave the signals as they are; drawings alone are refused.
TEST_F(Backtest, DrawingsChangeNoSignal) {
    // An empty list from prepareStore means the store was made without problems.
    ASSERT_TRUE(prepareStore(app()).empty());
    BarImportOptions options;
    options.flush = false;
    // Only the sz part of the sample is imported.
    ASSERT_FALSE(importBars(app(), {sharedDataDir() / "tdx-sample" / "vipdoc" / "sz"}, options).error);
    std::vector<BacktestHit> bare, drawn;
    run("C>REF(C,1)*1.05", 20230101, 20241231, {1, 5}, &bare);
    run("A:C,NODRAW; STICKLINE(C>O,C,O,8,0); C>REF(C,1)*1.05,COLORSTICK,LINETHICK2; DRAWICON(C>O,L,1);", 20230101,
        20241231, {1, 5}, &drawn);
    ASSERT_FALSE(bare.empty());
    ASSERT_EQ(bare.size(), drawn.size());
    for (std::size_t k = 0; k < bare.size(); ++k) {
        EXPECT_EQ(bare[k].date, drawn[k].date);
        EXPECT_EQ(bare[k].code, drawn[k].code);
    }
    const BacktestRequest request{{Market::Shenzhen}, 20230101, 20241231, {1}};
    // A formula with nothing but a drawing has no condition to screen on, so the run is refused.
    auto refused =
        runBacktest(app(), compiled("DRAWTEXT(C>O,H,'阳');"), request, [](const BacktestHit&) { return success(); });
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message().find("公式没有选股条件"), std::string::npos);
}

TEST_F(Backtest, RealSampleFiguresAreSane) {
    ASSERT_TRUE(prepareStore(app()).empty());
    BarImportOptions options;
    options.flush = false;
    // The whole sample directory is imported, 40 stocks in all.
    ASSERT_FALSE(importBars(app(), {sharedDataDir() / "tdx-sample" / "vipdoc"}, options).error);
    std::vector<BacktestHit> hits;
    const BacktestOutcome out =
        run("CROSS(MA(C,5),MA(C,20)) AND V>2*MA(V,5)", 20220101, 20241231, {1, 5, 10, 20}, &hits);
    EXPECT_EQ(out.stocks, 40);
    EXPECT_EQ(out.hits, static_cast<std::int64_t>(hits.size()));
    EXPECT_GT(out.hits, 5);
    for (const HoldFigures& h : out.holds) {
        SCOPED_TRACE(h.hold);
        // Each signal is counted exactly once per hold period: returned, at the limit, or without
        // a later day.
        EXPECT_EQ(h.hits.count + h.hitsAtUpLimit + h.hitsWithoutLaterDay, out.hits);
        // Every stock-day of the range counted once per hold period; each stock's last days have no exit.
        EXPECT_EQ(h.market.count + h.marketAtUpLimit + h.marketWithoutLaterDay,
                  out.holds[0].market.count + out.holds[0].marketAtUpLimit + out.holds[0].marketWithoutLaterDay);
        EXPECT_GT(h.market.count, 9000);
        EXPECT_GE(h.marketWithoutLaterDay, 40 * (h.hold + 1) - 1);
        EXPECT_LT(std::fabs(h.market.mean), 0.002 * h.hold + 0.005);
        EXPECT_GT(h.market.winShare, 0.35);
        EXPECT_LT(h.market.winShare, 0.65);
        EXPECT_LT(std::fabs(h.market.median), std::fabs(h.market.mean) + 0.02);
    }
    // These exact counts hold only for this sample, formula and range.
    EXPECT_EQ(out.holds[0].hits.count, 14);
    EXPECT_EQ(out.holds[0].market.count, 10875);

    // Every day of every history: the entry days locked at their up-limit, the new listings'
    // one-price days among them (as 603195's first days of February 2020), are left out.
    const BacktestOutcome all = run("C>0", 19900101, 20231231, {1});
    EXPECT_EQ(all.hits, 38654);
    EXPECT_EQ(all.holds[0].hitsAtUpLimit, 92);
    EXPECT_EQ(all.holds[0].hitsWithoutLaterDay, 80);  // each stock's last two days
    EXPECT_EQ(all.holds[0].hits.count, 38654 - 92 - 80);
}

}  // namespace
}  // namespace hf::test
