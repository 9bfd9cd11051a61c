// Signals and reversal counts worked out by the import on the real sample, held against a
// plain computation from the stored closes written out here.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "import/bar_import.h"
#include "import/store_fixture.h"
#include "query/market_lists.h"
#include "store/record_file.h"
#include "store/startup.h"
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
// since the last crossing, 1 on the crossing day and on the average's first day.
struct Plain {
    std::vector<int> code;   // 0, 1 up, 2 down
    std::vector<int> count;  // 0 before the line exists
};
Plain plainCrossings(const std::vector<StockDayRecord>& days) {
    Plain p{std::vector<int>(days.size(), 0), std::vector<int>(days.size(), 0)};
    auto side = [&](std::size_t i) {
        long long sum = 0;
        for (std::size_t k = i + 1 - 10; k <= i; ++k) sum += days[k].Close;
        const long long tenCloses = 10LL * days[i].Close;
        return tenCloses > sum ? 1 : tenCloses < sum ? -1 : 0;
    };
    for (std::size_t i = 9; i < days.size(); ++i) {
        if (i == 9) {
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

struct StockOf {
    std::string code;
    std::vector<StockDayRecord> days;
};
std::vector<StockOf> storedStocks(const fs::path& app, Market market) {
    std::vector<StockOf> out;
    const auto names = readNameTable(app / (market == Market::Shanghai ? "shname.tbl" : "szname.tbl"));
    for (const NameRecord& n : *names)
        out.push_back(
            {n.code(), allDays(app / (market == Market::Shanghai ? "shdata" : "szdata") / (n.code() + ".day"))});
    return out;
}

TEST(Signals, EveryDayOfTheSampleMatchesThePlainCrossings) {
    test::TempDir dir;
    const fs::path app = importSample(dir);
    int ups = 0, downs = 0;
    for (Market market : kMarkets)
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
    for (Market market : kMarkets) {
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

}  // namespace
}  // namespace hf
