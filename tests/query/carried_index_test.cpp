// The mark index and the window summary carried along by an append that only adds days at the
// end of day files: the next screening finds the old marks without reading any file whole, and
// its results are those of the plain two passes.
#include <gtest/gtest.h>

#include <map>

#include "base/le.h"
#include "import/bar_import.h"
#include "import/store_fixture.h"
#include "query/plain_screening.h"
#include "query/screening_run.h"
#include "query/screening_store_fixture.h"
#include "store/extended_files.h"
#include "store/startup.h"
#include "store/window_summary.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

namespace fs = std::filesystem;
using test::plainDays;
using test::writeDays;
using test::writeNames;

const std::vector<std::string> kCodes = {"600000", "600001", "600002"};
constexpr long long kN = 5;

// 反转数 大于 5: holds only on the days given a high ReversalCount.
ScreeningSettings reversalAboveFive() {
    Formula f = Formula::defaults();
    f[ConditionId::Reversal] = {.on = true, .compare = Compare::Greater, .number = 5};
    return *compileFormula(f);
}

// 600000 is hit on day 39 (still in the window after one more day), 600001 on day 36 (leaves
// the window), 600002 never.
void writeMarket(const fs::path& app) {
    writeNames(app, Market::Shanghai, {{"600000", "甲"}, {"600001", "乙"}, {"600002", "丙"}});
    for (const auto& [code, hit] : {std::pair{"600000", 39}, {"600001", 36}, {"600002", 0}}) {
        auto days = plainDays(40);
        if (hit > 0) days[static_cast<std::size_t>(hit - 1)].ReversalCount = 9;
        writeDays(app, Market::Shanghai, code, days);
    }
}

std::map<std::string, std::vector<std::byte>> dataFiles(const fs::path& app) {
    std::map<std::string, std::vector<std::byte>> files;
    for (const auto& e : fs::recursive_directory_iterator(app))
        if (e.is_regular_file() && e.path().extension() != ".idx")
            files[fs::relative(e.path(), app).string()] = test::readBytes(e.path());
    return files;
}

fs::path dayPath(const fs::path& app, const std::string& code) { return app / "shdata" / (code + ".day"); }

// Adds day 41 at the end of every stock's file, as the append does, noting each file first.
void appendOneDay(const fs::path& app, ExtendedDayFiles* extended) {
    const auto day = encodeDays(std::vector<StockDayRecord>{plainDays(41).back()});
    for (const std::string& code : kCodes) {
        auto file = DayFile::open(dayPath(app, code), RecordFile::Access::ReadWrite);
        ASSERT_TRUE(file.ok());
        if (extended) extended->noteBefore(Market::Shanghai, code + ".day", file->openedStamp());
        ASSERT_TRUE(file->appendRecords(day).ok());
    }
}

TEST(CarriedScreeningIndexes, OnlyWhatTheOldIndexVouchedForIsCarried) {
    const struct {
        const char* change;  // to 600002 (or the summary) after the first run, before the append
        std::int64_t scanned;
        std::int64_t summarized;
    } cases[] = {
        // 600001 must lose its mark: opened, but its old marks come from the index.
        {"none", 0, 2},
        {"a stray mark written by another program", 1, 1},
        {"the file replaced by a copy of itself", 1, 1},
        {"the summary damaged", 0, 0},
        {"the index removed", 3, 0},
    };
    for (const auto& c : cases) {
        test::TempDir ours, plain;
        const std::string change = c.change;
        for (const fs::path& app : {ours.path(), plain.path()}) {
            writeMarket(app);
            ASSERT_TRUE(runScreening(app, Market::Shanghai, reversalAboveFive(), kN).ok());
            if (change == "a stray mark written by another program") {
                auto file = DayFile::open(dayPath(app, "600002"), RecordFile::Access::ReadWrite);
                std::array<std::byte, 4> one;
                le::putF32(one.data(), 1.0f);
                ASSERT_TRUE(file->writeFieldInPlace(2, kScreenMarkOffset, one).ok());
            } else if (change == "the file replaced by a copy of itself") {
                const auto bytes = test::readBytes(dayPath(app, "600002"));
                fs::remove(dayPath(app, "600002"));
                test::writeBytes(dayPath(app, "600002"), bytes);
            } else if (change == "the summary damaged") {
                auto bytes = test::readBytes(windowSummaryPath(app, Market::Shanghai));
                bytes.back() ^= std::byte{1};
                test::writeBytes(windowSummaryPath(app, Market::Shanghai), bytes);
            } else if (change == "the index removed") {
                fs::remove(markIndexPath(app, Market::Shanghai));
            }
        }
        ExtendedDayFiles extended;
        appendOneDay(ours.path(), &extended);
        ASSERT_TRUE(extended.carryScreeningIndexes(ours.path()).ok()) << change;
        appendOneDay(plain.path(), nullptr);

        auto out = runScreening(ours.path(), Market::Shanghai, reversalAboveFive(), kN);
        ASSERT_TRUE(out.ok()) << out.error().message();
        ASSERT_TRUE(test::plainScreeningRun(plain.path(), Market::Shanghai, reversalAboveFive(), kN).ok());
        EXPECT_EQ(out->scannedFiles, c.scanned) << change;
        EXPECT_EQ(out->summarizedFiles, c.summarized) << change;
        EXPECT_EQ(dataFiles(ours.path()), dataFiles(plain.path())) << change;
        // The run after it trusts every file again.
        auto again = runScreening(ours.path(), Market::Shanghai, reversalAboveFive(), kN);
        ASSERT_TRUE(again.ok());
        EXPECT_EQ(again->scannedFiles, 0) << change;
    }
}

// The append itself carries the indexes: the screening after an evening's import reads no
// day file whole and marks what the plain two passes mark.
TEST(CarriedScreeningIndexes, TheAppendCarriesThem) {
    test::TempDir ours, plain;
    const fs::path import = ours.path().parent_path() / (ours.path().filename().string() + ".imp");
    std::vector<std::byte> bytes;
    for (const std::string& code : kCodes) {
        ImportRecord r = test::makeImport("甲", code, 1.0f, 20240141);
        StockDayRecord day = plainDays(41).back();
        r.setDay(day);
        bytes.insert(bytes.end(), r.bytes.begin(), r.bytes.end());
    }
    test::writeBytes(import, bytes);
    for (const fs::path& app : {ours.path(), plain.path()}) {
        writeMarket(app);
        ASSERT_TRUE(runScreening(app, Market::Shanghai, reversalAboveFive(), kN).ok());
    }
    const AppendOutcome appended = appendImportFile(ours.path(), import);  // flushed: carries the indexes
    ASSERT_FALSE(appended.error) << appended.error->message();
    ASSERT_EQ(appended.summary.stored, 3);
    ASSERT_FALSE(test::append(plain.path(), import).error);

    auto out = runScreening(ours.path(), Market::Shanghai, reversalAboveFive(), kN);
    ASSERT_TRUE(out.ok()) << out.error().message();
    ASSERT_TRUE(test::plainScreeningRun(plain.path(), Market::Shanghai, reversalAboveFive(), kN).ok());
    EXPECT_EQ(out->scannedFiles, 0);
    EXPECT_EQ(out->summarizedFiles, 2);
    EXPECT_EQ(dataFiles(ours.path()), dataFiles(plain.path()));
    fs::remove(import);
}

// The import of daily bars carries them too: real days of two stocks, the newest five held
// back for the evening's import.
TEST(CarriedScreeningIndexes, TheBarImportCarriesThem) {
    test::TempDir ours, plain, sources;
    const std::vector<std::string> stocks = {"sh600000", "sh600519"};
    auto sourceOf = [&](const std::string& stock, std::size_t withheld) {
        const fs::path dir = sources.path() / std::to_string(withheld) / "vipdoc" / "sh" / "lday";
        fs::create_directories(dir);
        auto bytes =
            test::readBytes(test::sharedDataDir() / "tdx-sample" / "vipdoc" / "sh" / "lday" / (stock + ".day"));
        bytes.resize(bytes.size() - withheld * 32);
        test::writeBytes(dir / (stock + ".day"), bytes);
        return dir / (stock + ".day");
    };
    std::vector<fs::path> earlier, evening;
    for (const std::string& stock : stocks) {
        earlier.push_back(sourceOf(stock, 5));
        evening.push_back(sourceOf(stock, 0));
    }
    BarImportOptions quick;
    quick.flush = false;
    for (const fs::path& app : {ours.path(), plain.path()}) {
        ASSERT_TRUE(prepareStore(app).empty());
        ASSERT_FALSE(importBars(app, earlier, quick).error);
        ASSERT_TRUE(runScreening(app, Market::Shanghai, reversalAboveFive(), kN).ok());
    }
    ASSERT_FALSE(importBars(ours.path(), evening).error);  // flushed: carries the indexes
    ASSERT_FALSE(importBars(plain.path(), evening, quick).error);

    auto out = runScreening(ours.path(), Market::Shanghai, reversalAboveFive(), kN);
    ASSERT_TRUE(out.ok()) << out.error().message();
    ASSERT_TRUE(test::plainScreeningRun(plain.path(), Market::Shanghai, reversalAboveFive(), kN).ok());
    EXPECT_EQ(out->scannedFiles, 0);
    EXPECT_EQ(dataFiles(ours.path()), dataFiles(plain.path()));
}

}  // namespace
}  // namespace hf
