// The ex-rights events an import's sources imply outlive any stop of that import: killed at
// any step, stopped by a full disk, or refused for a damaged events file and run again once it
// is mended, the store ends with the events file of an uninterrupted run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "base/io_trace.h"
#include "import/bar_import.h"
#include "import/implied_events.h"
#include "import/store_fixture.h"
#include "store/leftovers.h"
#include "store/startup.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

namespace fs = std::filesystem;
using Tree = std::map<std::string, std::vector<std::byte>>;

Tree filesOf(const fs::path& app) {
    Tree tree;
    for (const auto& e : fs::recursive_directory_iterator(app))
        if (e.is_regular_file()) tree[fs::relative(e.path(), app).string()] = test::readBytes(e.path());
    return tree;
}

void writeText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

const std::string kHeader = "ts_code,trade_date,open,high,low,close,pre_close,change,pct_chg,vol,amount\n";
const std::string kEventsHeader = "code,date,cash_per10,bonus_per10,transfer_per10,rights_per10,rights_price\n";

// What the store holds before: two stocks' history, and the recent days of a third.
const std::string kStored =
    "600000.SH,20240104,15.00,15.00,15.00,15.00,15.00,0,0,1000,1500\n"
    "600000.SH,20240105,15.00,15.00,15.00,15.00,15.00,0,0,1000,1500\n"
    "000001.SZ,20240105,12.00,12.00,12.00,12.00,12.00,0,0,1000,1200\n"
    "600001.SH,20240109,8.00,8.00,8.00,8.00,8.00,0,0,1000,800\n";
// The import: ex-rights days appended after the history (10转5, 10派5), and earlier days of the
// third stock that make its file be rewritten, one of them an ex-rights day too.
const std::string kRecent =
    "600000.SH,20240108,10.00,10.00,10.00,10.00,10.00,0,0,1000,1000\n"
    "600000.SH,20240109,10.00,10.00,10.00,10.00,10.00,0,0,1000,1000\n"
    "000001.SZ,20240108,11.50,11.50,11.50,11.50,11.50,0,0,1000,1150\n";
const std::string kEarlier =
    "600001.SH,20240104,16.00,16.00,16.00,16.00,16.00,0,0,1000,1600\n"
    "600001.SH,20240105,8.00,8.00,8.00,8.00,8.00,0,0,1000,800\n";

BarImportOutcome importQuietly(const fs::path& app, const std::vector<fs::path>& sources) {
    BarImportOptions options;
    options.flush = false;
    return importBars(app, sources, options);
}

class ImpliedEventsDurability : public ::testing::Test {
protected:
    void SetUp() override {
        writeText(dir / "stored.csv", kHeader + kStored);
        writeText(dir / "recent.csv", kHeader + kRecent);
        writeText(dir / "earlier.csv", kHeader + kEarlier);
        sources = {dir / "recent.csv", dir / "earlier.csv"};
        ASSERT_TRUE(prepareStore(initial).empty());
        ASSERT_FALSE(importQuietly(initial, {dir / "stored.csv"}).error);
        test::copyTree(initial, expectedApp);
        ASSERT_FALSE(importQuietly(expectedApp, sources).error);
        expected = filesOf(expectedApp);
        ASSERT_EQ(
            std::string(reinterpret_cast<const char*>(expected["shcqcx.csv"].data()), expected["shcqcx.csv"].size()),
            kEventsHeader + "600000,20240108,0,0,5,0,0\n600001,20240105,0,0,10,0,0\n");
        const auto& sz = expected["szcqcx.csv"];
        ASSERT_NE(std::string(reinterpret_cast<const char*>(sz.data()), sz.size()).find("\n000001,20240108,"),
                  std::string::npos);
    }

    // What the next writing command does: sweep leftovers, then import again.
    void rerunAndExpectTheUninterruptedStore(const fs::path& app, const std::string& where) {
        ASSERT_TRUE(removeLeftovers(app).ok()) << where;
        const auto again = importQuietly(app, sources);
        ASSERT_FALSE(again.error) << where << again.error->message();
        EXPECT_TRUE(filesOf(app) == expected) << where;
    }

    test::TempDir dir;
    fs::path initial = dir / "initial";
    fs::path expectedApp = dir / "expected";
    std::vector<fs::path> sources;
    Tree expected;
};

TEST_F(ImpliedEventsDurability, AKillAtEveryStepOfTheImport) {
    int steps = 0;
    {
        test::TempDir counted;
        test::copyTree(initial, counted.path());
        setIoObserver([&](IoStep, const fs::path&, const fs::path&) { ++steps; });
        (void)importQuietly(counted.path(), sources);
        setIoObserver({});
    }
    ASSERT_GT(steps, 10);
    for (int k = 1; k <= steps; ++k) {
        test::TempDir run;
        test::copyTree(initial, run.path());
        const int status = test::waitStatusOfChild([&] {
            int step = 0;
            setIoObserver([&](IoStep, const fs::path&, const fs::path&) {
                if (++step == k) ::raise(SIGKILL);
            });
            (void)importQuietly(run.path(), sources);
            return 0;
        });
        ASSERT_TRUE(test::killedBySigkill(status)) << "step " << k;
        rerunAndExpectTheUninterruptedStore(run.path(), "killed before step " + std::to_string(k) + ": ");
    }
}

// A full disk stops the append of new days part way: the part is taken back, and the next run
// stores the days and their events.
TEST_F(ImpliedEventsDurability, AFullDiskDuringTheAppend) {
    test::TempDir run;
    test::copyTree(initial, run.path());
    const auto dayFile = run / "shdata" / "600000.day";
    const auto before = fs::file_size(dayFile);
    const int status = test::waitStatusOfChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{static_cast<rlim_t>(before + 100), static_cast<rlim_t>(before + 100)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        return importQuietly(run.path(), {dir / "recent.csv"}).error ? 1 : 0;
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "the full disk is reported";
    EXPECT_EQ(fs::file_size(dayFile), before) << "no torn record left at the end";
    rerunAndExpectTheUninterruptedStore(run.path(), "after a full disk: ");
}

// A damaged events file stops the import before any day is stored; mended, the import records
// every event as if nothing had happened.
TEST_F(ImpliedEventsDurability, ADamagedEventsFileIsRefusedBeforeAnyDayIsStored) {
    test::TempDir run;
    test::copyTree(initial, run.path());
    const fs::path events = run / "szcqcx.csv";
    const auto good = fs::exists(events) ? test::readBytes(events) : std::vector<std::byte>{};
    writeText(events, "这不是除权文件\n");
    const Tree damaged = filesOf(run.path());
    const auto refused = importQuietly(run.path(), sources);
    ASSERT_TRUE(refused.error);
    EXPECT_NE(refused.error->message().find("szcqcx.csv"), std::string::npos) << refused.error->message();
    EXPECT_TRUE(filesOf(run.path()) == damaged) << "nothing stored";

    if (good.empty())
        fs::remove(events);
    else
        test::writeBytes(events, good);
    rerunAndExpectTheUninterruptedStore(run.path(), "mended: ");
}

// The events the stored days imply are those the import recorded when it stored them.
TEST(ImpliedEventsOfStoredDays, FollowTheImportsRule) {
    auto day = [](std::int32_t date, std::int32_t close, float ref) {
        StockDayRecord d{};
        d.Date = date;
        d.Close = close;
        d.RefPrice = ref;
        return d;
    };
    const std::vector<StockDayRecord> days = {
        day(20240102, 15000, 0.0f),    // first day: nothing before it
        day(20240103, 15000, 15.0f),   // the previous close: derived
        day(20240104, 10000, 10.0f),   // a source's pre-close below it: 10转5
        day(20240105, 10000, 9.996f),  // half a fen: rounding
        day(20240108, 10000, 10.02f),  // above: no ex-rights price
        day(20240109, 10000, 0.0f),    // no reference price
    };
    const auto events = eventsImpliedByStoredDays("600000", days);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].date, 20240104);
    EXPECT_DOUBLE_EQ(events[0].transferPer10, 5.0);
}

}  // namespace
}  // namespace hf
