// Beijing stocks in the import: client day files of bj/lday stored under bjdata with the same
// derived fields as any other stock, and the Beijing price limit in the suspected ex-rights rule.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "actions/derived_fields.h"
#include "base/le.h"
#include "import/bar_import.h"
#include "store/absent_values.h"
#include "store/record_file.h"
#include "store/startup.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

namespace fs = std::filesystem;

fs::path freshStore(const test::TempDir& dir) {
    EXPECT_TRUE(prepareStore(dir / "app").empty());
    return dir / "app";
}

void importQuietly(const fs::path& app, const fs::path& source) {
    BarImportOptions options;
    options.flush = false;
    const auto outcome = importBars(app, {source}, options);
    ASSERT_FALSE(outcome.error) << outcome.error->message();
    EXPECT_TRUE(outcome.skipped.empty());
}

std::vector<StockDayRecord> storedDays(const fs::path& app, const char* dir, const std::string& code) {
    auto file = DayFile::open(app / dir / (code + ".day"), RecordFile::Access::ReadOnly);
    if (!file) return {};
    return *file->readRange(1, file->count());
}

// One client day file record per close (hundredths of a yuan), a day apart.
void writeCloses(const fs::path& path, const std::vector<std::uint32_t>& closes) {
    std::vector<std::byte> raw(closes.size() * 32);
    for (std::size_t i = 0; i < closes.size(); ++i) {
        std::byte* p = raw.data() + i * 32;
        le::putI32(p, 20240102 + static_cast<std::int32_t>(i));
        for (int k = 0; k < 4; ++k) le::putU32(p + 4 + 4 * k, closes[i]);
        le::putF32(p + 20, 1.0e6f);
        le::putU32(p + 24, 100000);
    }
    fs::create_directories(path.parent_path());
    test::writeBytes(path, raw);
}

bool sameBytes(const StockDayRecord& a, const StockDayRecord& b) {
    std::array<std::byte, StockDayRecord::kSize> x{}, y{};
    a.encode(x);
    b.encode(y);
    return x == y;
}

// The real sample of 600519 renamed bj430047.day: stored under bjdata with the name table entry,
// every field as the Shanghai copy of the same bars has it, except the changes the ±10 % limit
// suspects and the ±30 % limit does not.
TEST(BeijingImport, TheRealSampleRenamedIsStoredUnderBj) {
    test::TempDir dir;
    const fs::path app = freshStore(dir);
    const fs::path sample = test::sharedDataDir() / "tdx-sample" / "vipdoc" / "sh" / "lday" / "sh600519.day";
    fs::create_directories(dir / "in" / "bj" / "lday");
    fs::create_directories(dir / "in" / "sh" / "lday");
    fs::copy_file(sample, dir / "in" / "bj" / "lday" / "bj430047.day");
    fs::copy_file(sample, dir / "in" / "sh" / "lday" / "sh600519.day");
    importQuietly(app, dir / "in");

    const auto bj = storedDays(app, "bjdata", "430047");
    const auto sh = storedDays(app, "shdata", "600519");
    ASSERT_EQ(bj.size(), sh.size());
    ASSERT_GT(bj.size(), 1000u);
    const auto names = readNameTable(app / "bjname.tbl");
    ASSERT_TRUE(names);
    ASSERT_EQ(names->size(), 1u);
    EXPECT_EQ((*names)[0].code(), "430047");
    EXPECT_EQ(readNameTable(app / "shname.tbl")->size(), 1u);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < bj.size(); ++i) {
        if (sameBytes(bj[i], sh[i])) continue;
        ++differing;
        // Only a change the Shanghai limit suspects may differ, and only by being there.
        StockDayRecord shWithChange = sh[i];
        shWithChange.ChangeRate = bj[i].ChangeRate;
        EXPECT_TRUE(isAbsent(sh[i], &StockDayRecord::ChangeRate)) << bj[i].Date;
        EXPECT_FALSE(isAbsent(bj[i], &StockDayRecord::ChangeRate)) << bj[i].Date;
        EXPECT_TRUE(sameBytes(shWithChange, bj[i])) << bj[i].Date;
        const double move = std::fabs(bj[i].ChangeRate);
        EXPECT_TRUE(move > 9.9 && move < 30.1) << bj[i].Date << ' ' << move;
    }
    EXPECT_LT(differing, bj.size() / 100);
}

// The suspected ex-rights rule with Beijing's ±30 % limit and its one unlimited first day,
// beside the same closes of a Shanghai main-board stock (±10 %, five unlimited days).
TEST(BeijingImport, ThirtyPercentLimitInTheSuspectedExRightsRule) {
    // 10.00, +35 % on day 2, +18.5 %, +34.4 %, −33 %, +20 %, then flat; then +12 % on day 8.
    const std::vector<std::uint32_t> closes = {1000, 1350, 1600, 2150, 1440, 1728, 1728, 1935};
    test::TempDir dir;
    const fs::path app = freshStore(dir);
    writeCloses(dir / "in" / "bj" / "lday" / "bj830799.day", closes);
    writeCloses(dir / "in" / "sh" / "lday" / "sh600001.day", closes);
    importQuietly(app, dir / "in");
    const auto bj = storedDays(app, "bjdata", "830799");
    const auto sh = storedDays(app, "shdata", "600001");
    ASSERT_EQ(bj.size(), closes.size());
    ASSERT_EQ(sh.size(), closes.size());
    const bool bjSuspected[] = {false, true, false, true, true, false, false, false};
    const bool shSuspected[] = {false, false, false, false, false, true, false, true};
    for (std::size_t i = 0; i < closes.size(); ++i) {
        EXPECT_EQ(isSuspectedExRightsDay(bj[i]), bjSuspected[i]) << "bj day " << i + 1;
        EXPECT_EQ(isSuspectedExRightsDay(sh[i]), shSuspected[i]) << "sh day " << i + 1;
    }
}

}  // namespace
}  // namespace hf
