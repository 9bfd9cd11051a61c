// Values that cannot exist yet are absent on real bars: a stock with only its first days of
// trading passes no condition on a level it has no history for.
#include "store/absent_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "import/bar_import.h"
#include "import/store_fixture.h"
#include "query/screening_run.h"
#include "store/record_file.h"
#include "store/startup.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

namespace fs = std::filesystem;

fs::path sampleDay(const char* market, const char* code) {
    return test::sharedDataDir() / "tdx-sample" / "vipdoc" / market / "lday" / (std::string(market) + code + ".day");
}

// A store holding the first `days` trading days of one real stock.
fs::path storeWithFirstDays(const test::TempDir& dir, const char* market, const char* code, std::size_t days) {
    const fs::path app = dir / "app";
    EXPECT_TRUE(prepareStore(app).empty());
    auto raw = test::readBytes(sampleDay(market, code));
    raw.resize(std::min(raw.size(), days * 32));
    const fs::path cut = dir / "vipdoc" / market / "lday" / (std::string(market) + code + ".day");
    fs::create_directories(cut.parent_path());
    test::writeBytes(cut, raw);
    BarImportOptions options;
    options.flush = false;
    EXPECT_FALSE(importBars(app, {dir / "vipdoc"}, options).error);
    return app;
}

std::vector<std::int32_t> hitDates(const fs::path& app, Market market, const Formula& formula) {
    const auto plan = planRun(formula);
    EXPECT_TRUE(plan.ok());
    const auto outcome = runScreening(app, market, plan->settings, plan->window.n);
    EXPECT_TRUE(outcome.ok());
    std::vector<std::int32_t> dates;
    for (const ScreenedStock& s : outcome->listed) dates.insert(dates.end(), s.dates.begin(), s.dates.end());
    return dates;
}

Formula focusFormula(const char* left, Compare how, const char* right) {
    Formula f = Formula::defaults();
    f[ConditionId::Focus1] = Condition{true, how, left, right, 0};
    f[GroupId::Focus].dayCount = 1;
    f[GroupId::Focus].mode = CountMode::Total;
    f.searchWindow = 12;
    return f;
}

// 600941 (中国移动) listed 20220105: cut to its first 13 days, every formula on a 30-day level
// finds nothing, whichever way it compares; the same formulas on 10-day levels do find days.
TEST(AbsentValues, FirstThirteenDaysPassNoThirtyDayCondition) {
    test::TempDir dir;
    const fs::path app = storeWithFirstDays(dir, "sh", "600941", 13);
    for (Compare how : {Compare::Greater, Compare::Less}) {
        for (const char* level : {"焦点30", "高价30", "低价30"}) {
            EXPECT_TRUE(hitDates(app, Market::Shanghai, focusFormula("今收盘", how, level)).empty()) << level;
            EXPECT_TRUE(hitDates(app, Market::Shanghai, focusFormula(level, how, "焦点3")).empty()) << level;
        }
        Formula ed = Formula::defaults();
        ed[ConditionId::EdValue1] = Condition{true, how, "ED30", "", how == Compare::Greater ? -1000.0 : 1000.0};
        ed.searchWindow = 12;
        EXPECT_TRUE(hitDates(app, Market::Shanghai, ed).empty());
        Formula ratio = Formula::defaults();
        ratio[ConditionId::PriceRatio1] =
            Condition{true, how, "焦点30", "今收盘", how == Compare::Greater ? -100.0 : 100.0};
        ratio[GroupId::PriceRatio1] = {1, CountMode::Total};
        ratio.searchWindow = 12;
        EXPECT_TRUE(hitDates(app, Market::Shanghai, ratio).empty());
    }
    // A level that exists from the tenth day on is compared from then on.
    const auto tenDay = hitDates(app, Market::Shanghai, focusFormula("高价10", Compare::Greater, "今收盘"));
    EXPECT_EQ(tenDay.size(), 4u);  // days 10 .. 13
}

// 量比 needs five earlier days: "量比 小于 x" holds on no day before the sixth, however large x.
TEST(AbsentValues, VolumeRatioOfTheFirstFiveDaysIsAbsent) {
    test::TempDir dir;
    const fs::path app = storeWithFirstDays(dir, "sz", "001289", 13);
    auto file = DayFile::open(app / "szdata" / "001289.day", RecordFile::Access::ReadOnly);
    ASSERT_TRUE(file.ok());
    const auto days = *file->readRange(1, file->count());
    ASSERT_EQ(days.size(), 13u);
    Formula f = Formula::defaults();
    f[ConditionId::VolumeRatio] = Condition{true, Compare::Less, "", "", 1e9};
    f[GroupId::VolumeRatio] = {1, CountMode::Total};
    f.searchWindow = 12;
    const auto dates = hitDates(app, Market::Shenzhen, f);
    std::vector<std::int32_t> expected;
    for (std::size_t i = 5; i < days.size(); ++i) expected.push_back(days[i].Date);
    EXPECT_EQ(dates, expected);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_TRUE(isAbsent(days[i], &StockDayRecord::VolumeRatio)) << i;
}

}  // namespace
}  // namespace hf
