// Signals and reversal counts worked out by the import on the real sample, held against a
// plain computation from the stored closes written out here.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "import/bar_import.h"
#include "import/store_fixture.h"
#include "query/formula_book.h"
#include "query/market_lists.h"
#include "query/signal_formula.h"
#include "store/record_file.h"
#include "store/settings_file.h"
#include "store/startup.h"
#include "store/store.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

namespace fs = std::filesystem;

fs::path importSample(const test::TempDir& dir) {
    const fs::path app = dir / "app";
    EXPECT_TRUE(prepareStore(app).empty());
    BarImportOptions options;
    options.flush = false;
    EXPECT_FALSE(importBars(app, {test::sharedDataDir() / "tdx-sample"}, options).error);
    return app;
}

std::vector<StockDayRecord> allDays(const fs::path& file) {
    auto f = DayFile::open(file, RecordFile::Access::ReadOnly);
    EXPECT_TRUE(f.ok()) << file;
    return *f->readRange(1, f->count());
}

// The plain way: the 10-day average of the closes on each day, the close above or below it,
// a crossing where that changes (a day on the line counting as neither side), and the days
// since the last crossing, 1 on the crossing day and on the average's first day. A day more than
// 30 calendar days after the one before starts the history afresh (the sample's 000333 resumed
// trading on 20181029 after 52 days).
struct Plain {
    std::vector<int> code;   // 0, 1 up, 2 down
    std::vector<int> count;  // 0 before the line exists
};
long long dayNumber(std::int32_t date) {
    using namespace std::chrono;
    const year_month_day ymd{year{date / 10000}, month{static_cast<unsigned>(date / 100 % 100)},
                             day{static_cast<unsigned>(date % 100)}};
    return sys_days{ymd}.time_since_epoch().count();
}

Plain plainCrossings(const std::vector<StockDayRecord>& days) {
    Plain p{std::vector<int>(days.size(), 0), std::vector<int>(days.size(), 0)};
    auto side = [&](std::size_t i) {
        long long sum = 0;
        for (std::size_t k = i + 1 - 10; k <= i; ++k) sum += days[k].Close;
        const long long tenCloses = 10LL * days[i].Close;
        return tenCloses > sum ? 1 : tenCloses < sum ? -1 : 0;
    };
    std::size_t start = 0;
    for (std::size_t i = 0; i < days.size(); ++i) {
        if (i > 0 && dayNumber(days[i].Date) - dayNumber(days[i - 1].Date) > 30) start = i;
        if (i < start + 9) continue;
        if (i == start + 9) {
            p.count[i] = 1;
            continue;
        }
        const int before = side(i - 1), now = side(i);
        if (before <= 0 && now > 0) p.code[i] = 1;
        if (before >= 0 && now < 0) p.code[i] = 2;
        p.count[i] = p.code[i] != 0 ? 1 : p.count[i - 1] + 1;
    }
    return p;
}

// The markets of the real sample (it holds no Beijing stock).
constexpr Market kSampleMarkets[] = {Market::Shanghai, Market::Shenzhen};

struct StockOf {
    std::string code;
    std::vector<StockDayRecord> days;
};
std::vector<StockOf> storedStocks(const fs::path& app, Market market) {
    std::vector<StockOf> out;
    const Store store(app);
    const auto names = readNameTable(store.nameTablePath(market));
    for (const NameRecord& n : *names) out.push_back({n.code(), allDays(*store.dayFilePath(market, n.code()))});
    return out;
}

TEST(Signals, EveryDayOfTheSampleMatchesThePlainCrossings) {
    test::TempDir dir;
    const fs::path app = importSample(dir);
    int ups = 0, downs = 0;
    for (Market market : kSampleMarkets)
        for (const StockOf& s : storedStocks(app, market)) {
            const Plain p = plainCrossings(s.days);
            for (std::size_t i = 0; i < s.days.size(); ++i) {
                ASSERT_EQ(s.days[i].SignalCode, static_cast<float>(p.code[i])) << s.code << " " << s.days[i].Date;
                ASSERT_EQ(s.days[i].ReversalCount, static_cast<float>(p.count[i])) << s.code << " " << s.days[i].Date;
                ups += p.code[i] == 1;
                downs += p.code[i] == 2;
            }
        }
    EXPECT_GT(ups, 1000);
    EXPECT_GT(downs, 1000);
}

// The signal lists are not empty, and list exactly the stocks that crossed within their latest
// 101 days by the plain computation; 反转数排列 orders by the plain count of the newest day.
TEST(Signals, SignalListsAndReversalOrderOnTheSample) {
    test::TempDir dir;
    const fs::path app = importSample(dir);
    const Store store(app);
    for (Market market : kSampleMarkets) {
        std::vector<std::string> crossed;
        std::vector<std::pair<int, std::string>> byCount;
        for (const StockOf& s : storedStocks(app, market)) {
            const Plain p = plainCrossings(s.days);
            const std::size_t first = s.days.size() > 101 ? s.days.size() - 101 : 0;
            if (std::any_of(p.code.begin() + static_cast<std::ptrdiff_t>(first), p.code.end(),
                            [](int c) { return c != 0; }))
                crossed.push_back(s.code);
            byCount.push_back({p.count.back(), s.code});
        }
        const auto signals = buildSignalList(store, market);
        ASSERT_TRUE(signals.ok());
        std::vector<std::string> listed;
        for (const ResultRecord& r : *signals) listed.push_back(r.codeText());
        EXPECT_FALSE(listed.empty());
        EXPECT_EQ(listed, crossed);

        std::stable_sort(byCount.begin(), byCount.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::string> expected;
        for (const auto& e : byCount) expected.push_back(e.second);
        const auto reversal = buildMarketList(store, market, ListOrder::ReversalCount);
        ASSERT_TRUE(reversal.ok());
        std::vector<std::string> ordered;
        for (const ResultRecord& r : *reversal) ordered.push_back(r.codeText());
        EXPECT_EQ(ordered, expected);
        EXPECT_GT(byCount.back().first, byCount.front().first);
    }
}

// A day file stored before counts existed (every count and signal 0) gets them, over its whole
// history, with the next day it receives: the same bytes as a store that had them all along.
TEST(Signals, AStoreWithoutCountsGetsThemWithItsNextDay) {
    test::TempDir dir;
    const fs::path sample = test::sharedDataDir() / "tdx-sample" / "vipdoc" / "sh" / "lday" / "sh600941.day";
    auto raw = test::readBytes(sample);
    const std::size_t n = raw.size() / 32;
    const fs::path early = dir / "early" / "sh" / "lday" / "sh600941.day";
    fs::create_directories(early.parent_path());
    test::writeBytes(early, std::vector<std::byte>(raw.begin(), raw.end() - 32));

    const fs::path oldStore = dir / "old", fresh = dir / "fresh";
    for (const fs::path& app : {oldStore, fresh}) ASSERT_TRUE(prepareStore(app).empty());
    BarImportOptions options;
    options.flush = false;
    ASSERT_FALSE(importBars(oldStore, {dir / "early"}, options).error);
    auto days = allDays(oldStore / "shdata" / "600941.day");
    for (StockDayRecord& d : days) d.SignalCode = d.ReversalCount = 0;
    test::writeBytes(oldStore / "shdata" / "600941.day", encodeDays(days));

    ASSERT_FALSE(importBars(oldStore, {sample.parent_path().parent_path().parent_path()}, options).error);
    ASSERT_FALSE(importBars(fresh, {sample.parent_path().parent_path().parent_path()}, options).error);
    EXPECT_EQ(allDays(oldStore / "shdata" / "600941.day").size(), n);
    EXPECT_EQ(test::readBytes(oldStore / "shdata" / "600941.day"), test::readBytes(fresh / "shdata" / "600941.day"));
}

// The days of a chosen signal formula carry SignalFlag: those a screening run with the formula
// over the days up to each one would mark, by a plain look at the stored fields.
Formula closeAboveFocus10(int days) {
    Formula f = Formula::defaults();
    f[ConditionId::Focus1] = Condition{true, Compare::Greater, "今收盘", "焦点10", 0};
    f[GroupId::Focus] = {static_cast<double>(days), CountMode::Consecutive};
    f.searchWindow = days;
    return f;
}

bool closeAboveLine(const StockDayRecord& d) {
    return d.FocusPrice10 > 0 && d.Close / 1000.0 >= static_cast<double>(d.FocusPrice10);
}

std::int64_t flaggedDays(const fs::path& app) {
    std::int64_t n = 0;
    for (Market market : kSampleMarkets)
        for (const StockOf& s : storedStocks(app, market))
            for (const StockDayRecord& d : s.days) n += d.SignalFlag != 0;
    return n;
}

TEST(SignalFormula, ChosenFormulaFlagsItsDaysAndNoneClearsThem) {
    test::TempDir dir;
    const fs::path app = importSample(dir);
    FormulaRecord working;
    ASSERT_TRUE(addFormula(app, closeAboveFocus10(3), "站上十日线", "", working).ok());
    const auto choice = chooseSignalFormula(app, "站上十日线");
    ASSERT_TRUE(choice.ok());
    EXPECT_EQ(choice->name, "站上十日线");
    std::int64_t expectedFlags = 0;
    for (Market market : kSampleMarkets)
        for (const StockOf& s : storedStocks(app, market))
            for (std::size_t i = 0; i < s.days.size(); ++i) {
                const bool held = i >= 3 && closeAboveLine(s.days[i]) && closeAboveLine(s.days[i - 1]) &&
                                  closeAboveLine(s.days[i - 2]);
                ASSERT_EQ(s.days[i].SignalFlag, held ? 1.0f : 0.0f) << s.code << " " << s.days[i].Date;
                expectedFlags += held;
            }
    EXPECT_GT(expectedFlags, 1000);
    EXPECT_EQ(choice->flaggedDays, expectedFlags);
    EXPECT_EQ(choice->stocks, 40);
    EXPECT_EQ(readSettings(Store(app))->get(kSignalFormulaKey, ""), "站上十日线");

    // The same choice again changes no file.
    const auto again = chooseSignalFormula(app, "站上十日线");
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->rewritten, 0);

    const auto none = chooseSignalFormula(app, "");
    ASSERT_TRUE(none.ok());
    EXPECT_EQ(flaggedDays(app), 0);
    EXPECT_EQ(none->rewritten, 40);

    const auto missing = chooseSignalFormula(app, "没有这个");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().message(), "公式库中没有名为“没有这个”的公式");
}

// With a formula chosen, the import flags the new days as the whole-history choice does: a
// history imported in two parts stores the bytes of a history flagged after the import.
TEST(SignalFormula, ImportFlagsNewDaysAsTheWholeHistoryIs) {
    test::TempDir dir;
    const fs::path sampleSh = test::sharedDataDir() / "tdx-sample" / "vipdoc" / "sh" / "lday";
    const fs::path early = dir / "early" / "sh" / "lday";
    fs::create_directories(early);
    const auto raw = test::readBytes(sampleSh / "sh600941.day");
    test::writeBytes(early / "sh600941.day", std::vector<std::byte>(raw.begin(), raw.begin() + 200 * 32));

    const fs::path piecewise = dir / "piecewise", after = dir / "after";
    BarImportOptions options;
    options.flush = false;
    for (const fs::path& app : {piecewise, after}) {
        ASSERT_TRUE(prepareStore(app).empty());
        FormulaRecord working;
        ASSERT_TRUE(addFormula(app, closeAboveFocus10(4), "四日", "", working).ok());
    }
    ASSERT_TRUE(chooseSignalFormula(piecewise, "四日").ok());
    ASSERT_FALSE(importBars(piecewise, {dir / "early"}, options).error);
    ASSERT_FALSE(importBars(piecewise, {sampleSh / "sh600941.day"}, options).error);
    ASSERT_FALSE(importBars(after, {sampleSh / "sh600941.day"}, options).error);
    ASSERT_TRUE(chooseSignalFormula(after, "四日").ok());
    EXPECT_GT(flaggedDays(after), 10);
    EXPECT_EQ(test::readBytes(piecewise / "shdata" / "600941.day"), test::readBytes(after / "shdata" / "600941.day"));
}

// The command line chooses, prints and clears the signal formula.
TEST(SignalFormula, CommandLine) {
    test::TempDir dir;
    const fs::path app = importSample(dir);
    FormulaRecord working;
    ASSERT_TRUE(addFormula(app, closeAboveFocus10(2), "两日", "", working).ok());
    auto run = test::runCli({"--appdir", app.string(), "signal-formula"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "SignalFormula\t\n");
    run = test::runCli({"--appdir", app.string(), "signal-formula", "两日"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind("SignalFormula\t两日\nKind\tconditions\nStocks\t40\nRewrittenFiles\t40\nSignalDays\t", 0),
              0u)
        << run.out;
    run = test::runCli({"--appdir", app.string(), "signal-formula"});
    EXPECT_EQ(run.out, "SignalFormula\t两日\nKind\tconditions\n");
    run = test::runCli({"--appdir", app.string(), "signal-formula", "--none"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(flaggedDays(app), 0);
    EXPECT_EQ(test::runCli({"--appdir", app.string(), "signal-formula", "不存在"}).status, 1);
    EXPECT_EQ(test::runCli({"--appdir", app.string(), "signal-formula", "两日", "--none"}).status, 2);
}

}  // namespace
}  // namespace hf
