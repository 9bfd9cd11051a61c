/*
 * Tests of the append that merges an import file of day records into the store's per-market day
 * files and name tables. Each test prepares a fresh store in a temporary directory, writes an
 * import file with writeImportFile, runs test::append on it and then checks the stored dates or
 * bytes, the name tables and the counts in the outcome's summary. Hooks in AppendOptions
 * (afterFileWritten, memoryBudget, progress) let a test act between file writes, force the import
 * through small runs or watch the progress reports.
 */
#include "import/append.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "base/gbk.h"
#include "base/le.h"
#include "import/demo_import.h"
#include "import/import_record.h"
#include "import/literal_append.h"
#include "import/store_fixture.h"
#include "store/record_file.h"
#include "store/startup.h"
#include "store/store.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

namespace fs = std::filesystem;
using test::dayBytes;
using test::makeImport;
using test::storedDates;

TEST(Append, DayFileCasesGiveTheDatesInOrder) {
    struct Case {
        const char* what;
        std::vector<std::int32_t> stored;  // empty with storedFile=false: no day file
        bool storedFile;
        std::vector<std::int32_t> imported;
        std::vector<std::int32_t> expected;
        std::int64_t duplicates;
    };
    // Each case sets the dates of one stored 600000.day and the import, and gives the merged dates
    // and duplicate count. In "mixed", 20240104 is already stored and 20240109 comes twice, so
    // there are 2 duplicates and three new days: 20240101, 20240103, 20240109.
    const Case cases[] = {
        {"new stock", {}, false, {20240103}, {20240103}, 0},
        {"zero-length file", {}, true, {20240103, 20240102}, {20240102, 20240103}, 0},
        {"newest day", {20240102, 20240103}, true, {20240104}, {20240102, 20240103, 20240104}, 0},
        {"before every day", {20240103, 20240104}, true, {20240102}, {20240102, 20240103, 20240104}, 0},
        {"between two days", {20240102, 20240105}, true, {20240103}, {20240102, 20240103, 20240105}, 0},
        {"already stored", {20240102, 20240103}, true, {20240103, 20240102}, {20240102, 20240103}, 2},
        {"twice in one file", {}, false, {20240105, 20240104, 20240105}, {20240104, 20240105}, 1},
        {"mixed",
         {20240102, 20240104, 20240108},
         true,
         {20240109, 20240103, 20240104, 20240101, 20240109},
         {20240101, 20240102, 20240103, 20240104, 20240108, 20240109},
         2},
    };
    // A fresh store for each case, so no case sees a file left by another.
    for (const auto& c : cases) {
        test::TempDir dir;
        ASSERT_TRUE(prepareStore(dir.path()).empty());
        if (c.storedFile) test::writeDays(dir.path() / "shdata" / "600000.day", c.stored);
        std::vector<ImportRecord> records;
        for (std::int32_t d : c.imported) records.push_back(makeImport("浦发银行", "600000", 1, d));
        const auto import = dir / "in.day";
        ASSERT_TRUE(writeImportFile(import, records).ok());
        const auto outcome = test::append(dir.path(), import);
        ASSERT_FALSE(outcome.error) << outcome.error->message();
        EXPECT_EQ(storedDates(dir.path() / "shdata" / "600000.day"), c.expected) << c.what;
        EXPECT_EQ(outcome.summary.duplicates, c.duplicates) << c.what;
        // Newly stored days are the merged length less the stored length, e.g. 6 - 3 = 3 in
        // "mixed"; duplicates add nothing.
        EXPECT_EQ(outcome.summary.stored, static_cast<std::int64_t>(c.expected.size() - c.stored.size())) << c.what;
    }
}

TEST(Append, StoredRecordIsTheImportDayWithTheLast20BytesZero) {
    test::TempDir dir;
    ASSERT_TRUE(prepareStore(dir.path()).empty());
    ImportRecord r = makeImport("浦发银行", "600000", 1, 20240102);
    // Every byte after the first 20 gets a value from 20 to 211, none of them zero, so any zero in
    // the stored tail must come from the append.
    for (std::size_t i = 20; i < ImportRecord::kSize; ++i) r.bytes[i] = static_cast<std::byte>(i);
    // The date at offset 20 is then set again, so the record still carries a real day.
    le::putI32(r.bytes.data() + 20, 20240102);
    std::vector<ImportRecord> records(1, r);
    ASSERT_TRUE(writeImportFile(dir / "in.day", records).ok());
    ASSERT_FALSE(test::append(dir.path(), dir / "in.day").error);
    const auto bytes = test::readBytes(dir.path() / "shdata" / "600000.day");
    // One stored day is 192 bytes, whatever the size of the import record.
    ASSERT_EQ(bytes.size(), 192u);
    // The stored record is the import's bytes from offset 20 on, 172 of them; the remaining 20 are
    // zero although the import's matching bytes were not.
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 172, r.bytes.begin() + 20));
    EXPECT_TRUE(std::all_of(bytes.begin() + 172, bytes.end(), [](std::byte b) { return b == std::byte{0}; }));
}

TEST(Append, NameStepRenamesInPlaceAndAppendsWithLastReservedBytes) {
    test::TempDir dir;
    ASSERT_TRUE(prepareStore(dir.path()).empty());
    // Two stored names with reserved bytes the system never sets.
    std::vector<std::byte> table(32, std::byte{' '});
    auto put = [&](int k, std::string_view code, std::string_view nameUtf8, int r0, int r15) {
        NameRecord n;
        n.bytes[0] = std::byte(r0);
        n.bytes[15] = std::byte(r15);
        n.setCode(code);
        n.setName(nameUtf8);
        std::copy(n.bytes.begin(), n.bytes.end(), table.begin() + k * 16);
    };
    put(0, "600000", "浦发银行", 7, 8);
    put(1, "600001", "邯郸钢铁", 9, 10);
    test::writeBytes(dir.path() / "shname.tbl", table);

    // The six records cover each path through the name step; the market-3 record should touch
    // neither a name table nor a day file.
    const std::vector<ImportRecord> records = {
        makeImport("浦发新名", "600000", 1, 20240102),  // renamed
        makeImport("邯郸钢铁", "600001", 1, 20240102),  // unchanged
        makeImport("新股", "600002", 1, 20240102),      // new
        makeImport("新股改名", "600002", 1, 20240103),  // renamed within the file
        makeImport("深万科", "000002", 2, 20240102),    // other market
        makeImport("某股", "600003", 3, 20240102),      // market 3: nothing at all
    };
    ASSERT_TRUE(writeImportFile(dir / "in.day", records).ok());
    const auto outcome = test::append(dir.path(), dir / "in.day");
    ASSERT_FALSE(outcome.error);

    // Three names: 600000 renamed in place, 600001 unchanged, and 600002 appended.
    const auto names = *readNameTable(dir.path() / "shname.tbl");
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0].name(), "浦发新名");
    // A rename rewrites only the name: the reserved bytes 7 and 8 stay as they were stored.
    EXPECT_EQ(names[0].reservedFirst(), std::byte{7});
    EXPECT_EQ(names[0].reservedLast(), std::byte{8});
    EXPECT_EQ(names[2].code(), "600002");
    EXPECT_EQ(names[2].name(), "新股改名");
    // The appended 600002 takes the reserved bytes 9 and 10 of the last stored record, 600001, and
    // its name is the later of the two in the file.
    EXPECT_EQ(names[2].reservedFirst(), std::byte{9});
    EXPECT_EQ(names[2].reservedLast(), std::byte{10});
    const auto sz = *readNameTable(dir.path() / "szname.tbl");
    ASSERT_EQ(sz.size(), 1u);
    // The Shenzhen table had no record to copy from, so its new entry has zero reserved bytes.
    EXPECT_EQ(sz[0].reservedFirst(), std::byte{0});
    EXPECT_FALSE(fs::exists(dir.path() / "shdata" / "600003.day"));
    // 600002 and 000002 are new; 600002's second name counts as no rename, so only 600000 is
    // renamed; the five records outside market 3 are stored.
    EXPECT_EQ(outcome.summary.newStocks, 2);
    EXPECT_EQ(outcome.summary.renamedStocks, 1);
    EXPECT_EQ(outcome.summary.otherMarket, 1);
    EXPECT_EQ(outcome.summary.stored, 5);
}

// Without szname.tbl the day is still stored, and the table is not created; the removed szdata
// directory is made again.
TEST(Append, MissingNameTableStillStoresTheDayAndMissingDirectoryIsCreated) {
    test::TempDir dir;
    ASSERT_TRUE(prepareStore(dir.path()).empty());
    fs::remove(dir.path() / "szname.tbl");
    fs::remove_all(dir.path() / "szdata");
    const std::vector<ImportRecord> records = {makeImport("万科A", "000002", 2, 20240102)};
    ASSERT_TRUE(writeImportFile(dir / "in.day", records).ok());
    const auto outcome = test::append(dir.path(), dir / "in.day");
    ASSERT_FALSE(outcome.error);
    EXPECT_FALSE(fs::exists(dir.path() / "szname.tbl"));
    EXPECT_EQ(storedDates(dir.path() / "szdata" / "000002.day"), std::vector<std::int32_t>{20240102});
}

TEST(Append, PlainFileInPlaceOfTheDayDirectoryStopsWithAChineseMessage) {
    test::TempDir dir;
    ASSERT_TRUE(prepareStore(dir.path()).empty());
    fs::remove_all(dir.path() / "shdata");
    { std::ofstream(dir.path() / "shdata") << "x"; }
    const std::vector<ImportRecord> records = {makeImport("浦发银行", "600000", 1, 20240102)};
    ASSERT_TRUE(writeImportFile(dir / "in.day", records).ok());
    const auto outcome = test::append(dir.path(), dir / "in.day");
    ASSERT_TRUE(outcome.error);
    // The message names the full path and says in Chinese that a file of that name is there, and
    // no day is stored before the stop.
    EXPECT_EQ(outcome.error->message(), "无法建立目录 " + (dir.path() / "shdata").string() + "：已有同名文件");
    EXPECT_EQ(outcome.summary.stored, 0);
}

TEST(Append, CodesThatCannotNameAFileAreRejected) {
    test::TempDir dir;
    ASSERT_TRUE(prepareStore(dir.path()).empty());
    std::vector<ImportRecord> records;
    // The string is split so that the hex escape ends after 01; written whole, "\x0100" would be
    // read as a single escape.
    for (std::string_view code : {"../x", "a/b", "\\", "", "   ", "1234567",
                                  "60\x01"
                                  "00",
                                  ".."})
        records.push_back(makeImport("坏代码", code, 1, 20240102));
    records.push_back(makeImport("好代码", "600000", 1, 20240102));
    ASSERT_TRUE(writeImportFile(dir / "in.day", records).ok());
    const auto outcome = test::append(dir.path(), dir / "in.day");
    ASSERT_FALSE(outcome.error);
    // All eight bad codes are counted as rejected, while the append itself still succeeds for the
    // good record.
    EXPECT_EQ(outcome.summary.rejected, 8);
    EXPECT_EQ(outcome.summary.stored, 1);
    EXPECT_EQ(readNameTable(dir.path() / "shname.tbl")->size(), 1u);
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir.path())) files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    // The only day file is 600000.day: no bad code left a file or directory anywhere in the store.
    EXPECT_EQ(files, (std::vector<std::string>{"600000.day", "bjdata", "bjname.tbl", "in.day", "shdata", "shname.tbl",
                                               "szdata", "szname.tbl"}));
}

TEST(Append, PartialLastImportRecordIsNeverAppended) {
    test::TempDir dir;
    ASSERT_TRUE(prepareStore(dir.path()).empty());
    const std::vector<ImportRecord> records = {makeImport("浦发银行", "600000", 1, 20240102),
                                               makeImport("浦发银行", "600000", 1, 20240103)};
    ASSERT_TRUE(writeImportFile(dir / "in.day", records).ok());
    auto bytes = test::readBytes(dir / "in.day");
    // One import record is 212 bytes: this keeps the first whole and 150 bytes of the second.
    bytes.resize(212 + 150);  // the second record only in part
    test::writeBytes(dir / "in.day", bytes);
    const auto outcome = test::append(dir.path(), dir / "in.day");
    ASSERT_FALSE(outcome.error);
    EXPECT_EQ(outcome.summary.records, 1);
    // The cut record is not counted as a record; its 150 bytes are reported as trailing bytes.
    EXPECT_EQ(outcome.summary.trailingBytes, 150);
    EXPECT_EQ(storedDates(dir.path() / "shdata" / "600000.day"), std::vector<std::int32_t>{20240102});
}

TEST(Append, KeepsStoredBytesAndLetterCaseOfExistingFiles) {
    test::TempDir dir;
    // Upper-case names made before prepareStore; the checks below show no lower-case twins are
    // made and these are written to.
    fs::create_directories(dir.path() / "SHDATA");
    test::writeBytes(dir.path() / "SHNAME.TBL", {});
    ASSERT_TRUE(prepareStore(dir.path()).empty());
    // A stored day with ScreenMark and reserved bytes set must move whole when a day goes before it.
    auto stored = dayBytes(20240105, 0x5A);
    test::writeBytes(dir.path() / "SHDATA" / "600000.DAY", stored);
    const std::vector<ImportRecord> records = {makeImport("浦发银行", "600000", 1, 20240102)};
    ASSERT_TRUE(writeImportFile(dir / "in.day", records).ok());
    ASSERT_FALSE(test::append(dir.path(), dir / "in.day").error);
    EXPECT_FALSE(fs::exists(dir.path() / "shdata"));
    EXPECT_FALSE(fs::exists(dir.path() / "shname.tbl"));
    const auto bytes = test::readBytes(dir.path() / "SHDATA" / "600000.DAY");
    ASSERT_EQ(bytes.size(), 384u);
    // A day before the stored one goes first, so the old 192 bytes now sit unchanged at offset 192
    // of the 384-byte file.
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), bytes.begin() + 192));
    EXPECT_EQ(readNameTable(dir.path() / "SHNAME.TBL")->size(), 1u);
}

// Day files that appear or vanish while the append runs (after it looked at the directory):
// one that appeared keeps its days and gets the new ones after them; one that vanished is
// created anew.
TEST(Append, DayFilesChangedDuringTheAppendAreFoundAsTheyAreNow) {
    struct Case {
        const char* what;
        bool storedBefore;  // 600001.day exists when the append starts
        bool storedAfter;   // ... and after the first stock was written
        std::vector<std::int32_t> expected;
    };
    const Case cases[] = {
        {"appeared", false, true, {20240101, 20240102}},
        {"vanished", true, false, {20240102}},
        {"stayed", true, true, {20240101, 20240102}},
        {"never there", false, false, {20240102}},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        ASSERT_TRUE(prepareStore(dir.path()).empty());
        const auto second = dir.path() / "shdata" / "600001.day";
        if (c.storedBefore) test::writeDays(second, {20240101});
        const std::vector<ImportRecord> records = {makeImport("浦发银行", "600000", 1, 20240102),
                                                   makeImport("邯郸钢铁", "600001", 1, 20240102)};
        ASSERT_TRUE(writeImportFile(dir / "in.day", records).ok());
        AppendOptions options;
        // Called after each day file is written with the count so far; at the first it makes
        // 600001.day appear or vanish as the case says, if it is not already so.
        options.afterFileWritten = [&](std::int64_t n) {
            if (n == 1 && c.storedAfter != fs::exists(second)) {
                if (c.storedAfter)
                    test::writeDays(second, {20240101});
                else
                    fs::remove(second);
            }
            // Returning true lets the append go on; a false return would stop it.
            return true;
        };
        const auto outcome = test::append(dir.path(), dir / "in.day", options);
        ASSERT_FALSE(outcome.error) << c.what << ": " << outcome.error->message();
        EXPECT_EQ(storedDates(second), c.expected) << c.what;
        EXPECT_EQ(storedDates(dir.path() / "shdata" / "600000.day"), std::vector<std::int32_t>{20240102}) << c.what;
    }
}

// An import path that does not exist ends in an error before any day file is written.
TEST(Append, MissingImportFileIsAnErrorAndWritesNothing) {
    test::TempDir dir;
    ASSERT_TRUE(prepareStore(dir.path()).empty());
    const auto outcome = test::append(dir.path(), dir / "none.day");
    EXPECT_TRUE(outcome.error);
    EXPECT_EQ(outcome.summary.filesWritten, 0);
}

// Randomized stores and imports: the fast append must leave exactly the files that the plain
// per-record append leaves. Short histories, and long ones where most imported days come after
// the stored days, the way a daily append meets a store of years.
TEST(Append, SameFilesAsThePlainAppendOnRandomizedInput) {
    struct Run {
        std::uint32_t firstSeed, lastSeed;
        bool longHistory;
    };
    // Seeds 1 to 60 build short histories, seeds 101 to 115 long ones.
    for (const Run run : {Run{1, 60, false}, Run{101, 115, true}}) {
        for (std::uint32_t seed = run.firstSeed; seed <= run.lastSeed; ++seed) {
            std::mt19937 rng(seed);
            test::TempDir plain, fast, streamed;
            const auto imp = test::randomStoreAndImport(rng, plain.path(), run.longHistory);
            test::copyTree(plain.path(), fast.path());
            test::copyTree(plain.path(), streamed.path());
            // The plain per-record append gives the reference tree; the fast and the run-based
            // appends must each match it byte for byte.
            test::literalAppend(plain.path() / "app", imp);
            const auto outcome = test::append(fast.path() / "app", imp);
            ASSERT_FALSE(outcome.error) << outcome.error->message();
            test::expectSameTree(plain.path(), fast.path(), seed);
            // The same import grouped by stock through runs of 1 to 7 records, as a file larger
            // than the memory budget is.
            AppendOptions small;
            // For seed 10, 10 % 7 = 3, so the budget is 2 * 4 = 8 import records' worth of bytes.
            small.memoryBudget = 2 * ImportRecord::kSize * (1 + seed % 7);
            const auto viaRuns = test::append(streamed.path() / "app", imp, small);
            ASSERT_FALSE(viaRuns.error) << viaRuns.error->message();
            test::expectSameTree(plain.path(), streamed.path(), seed);
            // Both appends must also report the same summary counts.
            EXPECT_EQ(test::summaryFields(viaRuns.summary), test::summaryFields(outcome.summary)) << seed;
            // Stops at the first failing seed so that one fault does not repeat across every later
            // seed.
            if (HasFailure()) return;
        }
    }
}

// After one append, a second of the same file stores nothing, counts every record as a duplicate,
// writes no file and leaves the tree as it was copied.
TEST(Append, AppendingTheSameFileTwiceChangesNothing) {
    test::TempDir dir;
    ASSERT_TRUE(prepareStore(dir.path()).empty());
    DemoImportOptions o;
    o.stocks = 10;
    o.days = 30;
    ASSERT_TRUE(writeImportFile(dir / "in.day", makeDemoImport(o)).ok());
    ASSERT_FALSE(test::append(dir.path(), dir / "in.day").error);
    test::TempDir copy;
    test::copyTree(dir.path(), copy.path());
    const auto again = test::append(dir.path(), dir / "in.day");
    ASSERT_FALSE(again.error);
    EXPECT_EQ(again.summary.stored, 0);
    EXPECT_EQ(again.summary.duplicates, 12 * 30);
    EXPECT_EQ(again.summary.filesWritten, 0);
    test::expectSameTree(copy.path(), dir.path(), 0);
}

TEST(Append, ProgressRisesToTheRecordCount) {
    test::TempDir dir;
    ASSERT_TRUE(prepareStore(dir.path()).empty());
    DemoImportOptions o;
    o.stocks = 300;
    o.days = 5;
    ASSERT_TRUE(writeImportFile(dir / "in.day", makeDemoImport(o)).ok());
    std::vector<std::pair<std::int64_t, std::int64_t>> reports;
    AppendOptions options;
    options.progress = [&](std::int64_t done, std::int64_t total) { reports.emplace_back(done, total); };
    ASSERT_FALSE(test::append(dir.path(), dir / "in.day", options).error);
    ASSERT_GE(reports.size(), 10u);
    EXPECT_LE(reports.size(), 400u);
    // Pairs compare done first, so sorted order means done never falls back.
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
    // The last report has done equal to total, 2 * 302 * 5 = 3020 for this import.
    EXPECT_EQ(reports.back(), std::make_pair(std::int64_t{2 * 302 * 5}, std::int64_t{2 * 302 * 5}));
}

}  // namespace
}  // namespace hf
