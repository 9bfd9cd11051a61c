// A stock that did not trade for longer than any closure of the exchanges starts a new history on
// the day it trades again: its windows hold none of the stale days before the gap.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "actions/derived_fields.h"
#include "base/le.h"
#include "chart/chart_session.h"
#include "import/bar_import.h"
#include "store/absent_values.h"
#include "store/record_file.h"
#include "store/startup.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

namespace fs = std::filesystem;

TEST(HistoryGap, WhichGapsStartANewHistory) {
    const struct {
        std::int32_t earlier, later;
        bool breaks;
    } cases[] = {
        {20180907, 20181029, true},   // 美的集团's suspension of 2018: 52 days
        {20190507, 20190522, false},  // its suspension of 2019: 15 days
        {20020208, 20020225, false},  // the Spring Festival closure of 2002: 17 days
        {20200123, 20200203, false},  // of 2020: 11 days
        {20240101, 20240131, false},  // 30 days, the longest bridged
        {20240101, 20240201, true},   // 31
        {20231215, 20240116, true},   // 32, over a year's end
        {20240228, 20240330, true},   // 31 in a leap year
        {20230228, 20230330, false},  // 30 in another
        {0, 20240101, false},         // no date: never a gap
        {20241301, 20250301, false},  // month 13
        {20240101, 20240100, false},  // day 0
    };
    for (const auto& c : cases)
        EXPECT_EQ(startsNewHistory(c.earlier, c.later), c.breaks) << c.earlier << ' ' << c.later;
}

fs::path sampleDayFile() { return test::sharedDataDir() / "tdx-sample" / "vipdoc" / "sz" / "lday" / "sz000333.day"; }

// 美的集团 (000333) did not trade from 20180910 to 20181026: 20181029 starts a new history.
constexpr std::int32_t kLastBeforeGap = 20180907;
constexpr std::int32_t kFirstAfterGap = 20181029;

struct Sample {
    std::vector<std::byte> raw;  // 32-byte client day records
    std::size_t firstAfterGap = 0;
    std::size_t days() const { return raw.size() / 32; }
};

Sample sample() {
    Sample s{test::readBytes(sampleDayFile())};
    while (s.firstAfterGap < s.days() && le::getI32(s.raw.data() + s.firstAfterGap * 32) < kFirstAfterGap)
        ++s.firstAfterGap;
    return s;
}

fs::path freshStore(const test::TempDir& dir, const std::string& name) {
    EXPECT_TRUE(prepareStore(dir / name).empty());
    return dir / name;
}

// Imports the sample's days [from, to) as the client file a user's folder would hold.
void importDays(const test::TempDir& dir, const fs::path& app, const Sample& s, std::size_t from, std::size_t to) {
    const fs::path file = dir / "feed" / "sz" / "lday" / "sz000333.day";
    fs::create_directories(file.parent_path());
    test::writeBytes(file, std::vector<std::byte>(s.raw.begin() + static_cast<long>(from * 32),
                                                  s.raw.begin() + static_cast<long>(to * 32)));
    BarImportOptions options;
    options.flush = false;
    const auto outcome = importBars(app, {file}, options);
    ASSERT_FALSE(outcome.error) << outcome.error->message();
}

std::vector<StockDayRecord> storedDays(const fs::path& app) {
    auto file = DayFile::open(app / "szdata" / "000333.day", RecordFile::Access::ReadOnly);
    EXPECT_TRUE(file);
    return *file->readRange(1, file->count());
}

std::vector<std::byte> bytesOf(const StockDayRecord& d) {
    std::vector<std::byte> b(StockDayRecord::kSize);
    d.encode(std::span<std::byte, StockDayRecord::kSize>(b.data(), StockDayRecord::kSize));
    return b;
}

// Every window of a day after the gap is the one the stock would have if its history began
// there; only the first day's change still runs from the close before the gap.
TEST(HistoryGap, ARealSuspensionStartsANewHistory) {
    test::TempDir dir;
    const Sample s = sample();
    ASSERT_GT(s.firstAfterGap, 30u);
    ASSERT_LT(s.firstAfterGap + 40, s.days());
    const fs::path whole = freshStore(dir, "whole");
    importDays(dir, whole, s, 0, s.days());
    const fs::path fromGap = freshStore(dir, "fromGap");
    importDays(dir, fromGap, s, s.firstAfterGap, s.days());
    const auto all = storedDays(whole);
    const auto after = storedDays(fromGap);
    ASSERT_EQ(all.size(), s.days());
    ASSERT_EQ(all.size() - s.firstAfterGap, after.size());

    const StockDayRecord& before = all[s.firstAfterGap - 1];
    const StockDayRecord& resumed = all[s.firstAfterGap];
    ASSERT_EQ(before.Date, kLastBeforeGap);
    ASSERT_EQ(resumed.Date, kFirstAfterGap);
    EXPECT_FALSE(isAbsent(before, &StockDayRecord::FocusPrice30));
    EXPECT_FLOAT_EQ(resumed.RefPrice, static_cast<float>(before.Close / 1000.0));
    EXPECT_FALSE(isAbsent(resumed, &StockDayRecord::ChangeRate));
    for (auto field : {&StockDayRecord::VolumeRatio, &StockDayRecord::HighPrice3, &StockDayRecord::FocusPrice3,
                       &StockDayRecord::LowPrice3, &StockDayRecord::Ed3, &StockDayRecord::FocusPrice30,
                       &StockDayRecord::ReversalCount})
        EXPECT_TRUE(isAbsent(resumed, field));

    // Apart from the reference price and change (bytes 28 to 35), each day after the gap holds
    // the bytes of a history that starts with it.
    for (std::size_t i = 0; i < after.size(); ++i) {
        auto a = bytesOf(all[s.firstAfterGap + i]), b = bytesOf(after[i]);
        std::fill(a.begin() + 28, a.begin() + 36, std::byte{0});
        std::fill(b.begin() + 28, b.begin() + 36, std::byte{0});
        ASSERT_EQ(a, b) << after[i].Date;
    }

    // The suspension of May 2019 (15 days) is bridged: the 30-day levels go on.
    for (const StockDayRecord& d : all) {
        if (d.Date == 20190522) {
            EXPECT_FALSE(isAbsent(d, &StockDayRecord::FocusPrice30));
        }
    }
}

// Day by day over the gap, or the later days first and the earlier ones after: the same bytes
// as the history imported at once.
TEST(HistoryGap, EveryWayOfImportingStoresTheSameBytes) {
    test::TempDir dir;
    const Sample s = sample();
    const fs::path whole = freshStore(dir, "whole");
    importDays(dir, whole, s, 0, s.days());
    const auto expected = test::readBytes(whole / "szdata" / "000333.day");

    const fs::path daily = freshStore(dir, "daily");
    importDays(dir, daily, s, 0, s.firstAfterGap - 3);
    for (std::size_t n = s.firstAfterGap - 3; n <= s.firstAfterGap + 35; ++n) importDays(dir, daily, s, 0, n);
    importDays(dir, daily, s, 0, s.days());
    EXPECT_EQ(test::readBytes(daily / "szdata" / "000333.day"), expected);

    const fs::path backfill = freshStore(dir, "backfill");
    importDays(dir, backfill, s, s.firstAfterGap, s.days());
    importDays(dir, backfill, s, 0, s.days());
    EXPECT_EQ(test::readBytes(backfill / "szdata" / "000333.day"), expected);
}

// An event shortly after the gap: the days it touches are derived again within the new history,
// the same whether the event came before or after the days, and the adjusted chart shows the
// stored levels from the event on (a whole yuan of cash keeps every carried price in cents).
TEST(HistoryGap, AnEventAfterTheGapKeepsToTheNewHistory) {
    test::TempDir dir;
    const Sample s = sample();
    const std::int32_t exDate = le::getI32(s.raw.data() + (s.firstAfterGap + 12) * 32);
    const fs::path table = dir / "events.csv";
    std::ofstream(table, std::ios::binary)
        << "code,date,cash_per10,bonus_per10,transfer_per10,rights_per10,rights_price\n"
        << "sz000333," << exDate << ",10,0,0,0,0\n";

    const fs::path first = freshStore(dir, "eventFirst");
    ASSERT_EQ(test::runCli({"--appdir", first.string(), "import-events", table.string()}).status, 0);
    importDays(dir, first, s, 0, s.days());
    const fs::path later = freshStore(dir, "eventLater");
    importDays(dir, later, s, 0, s.days());
    const auto run = test::runCli({"--appdir", later.string(), "import-events", table.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(test::readBytes(later / "szdata" / "000333.day"), test::readBytes(first / "szdata" / "000333.day"));

    const auto stored = storedDays(first);
    EXPECT_TRUE(isAbsent(stored[s.firstAfterGap + 12], &StockDayRecord::FocusPrice20));
    ChartSession chart(first);
    ASSERT_TRUE(chart.setAdjusted(true));
    auto shown = chart.showStock(Market::Shenzhen, "000333");
    ASSERT_TRUE(shown && *shown);
    const auto& adjusted = chart.history();
    ASSERT_EQ(adjusted.size(), stored.size());
    for (std::size_t i = s.firstAfterGap + 12; i < s.firstAfterGap + 45; ++i)
        for (auto field : {&StockDayRecord::HighPrice10, &StockDayRecord::FocusPrice10, &StockDayRecord::LowPrice10,
                           &StockDayRecord::FocusPrice20, &StockDayRecord::LowPrice30}) {
            const float a = adjusted[i].*field, b = stored[i].*field;
            EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << stored[i].Date << ' ' << a << ' ' << b;
        }
}

}  // namespace
}  // namespace hf
