/*
 * Tests runScreening. It evaluates a compiled formula over the last n records of each stock in a
 * market's name table, clears older marks across that market, marks the window's hits in the day
 * files and writes the result list. The first tests fix that behaviour on small stores. The
 * differential tests run the same settings on two identical stores, one through runScreening and
 * one through test::plainScreeningRun, and require byte-equal files afterwards. Between runs they
 * change files behind the run's back, checking that the window summary and the mark index stand in
 * for a day file only while it is unchanged. The trustedFiles, scannedFiles and summarizedFiles
 * counters show which path a run took.
 */
#include "query/screening_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <limits>
#include <optional>
#include <random>

#include "base/le.h"
#include "query/plain_screening.h"
#include "query/screening_store_fixture.h"
#include "store/window_summary.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

namespace fs = std::filesystem;
using test::plainDays;
using test::readDays;
using test::writeDays;
using test::writeNames;

// Compiles the default formula, which has no condition on, so every record inside a window hits.
ScreeningSettings noConditions() { return *compileFormula(Formula::defaults()); }

// Returns codes in the list's order; an unreadable list fails the test and yields no codes.
std::vector<std::string> listedCodes(const fs::path& appDir) {
    std::vector<std::string> codes;
    const auto list = readResultList(appDir / kResultListFileName);
    EXPECT_TRUE(list.ok());
    if (list)
        for (const auto& r : *list) codes.push_back(r.codeText());
    return codes;
}

// Record numbers are 1-based and count only marks above zero.
std::vector<int> markedRecords(const fs::path& appDir, Market m, const std::string& code) {
    std::vector<int> marked;
    const auto days = readDays(appDir, m, code);
    for (std::size_t i = 0; i < days.size(); ++i)
        if (days[i].ScreenMark > 0) marked.push_back(static_cast<int>(i) + 1);
    return marked;
}

TEST(ScreeningRun, WindowAndListing) {
    test::TempDir dir;
    writeNames(dir.path(), Market::Shanghai, {{"600001", "甲"}, {"600002", "乙"}, {"600003", "丙"}, {"600004", "丁"}});
    writeDays(dir.path(), Market::Shanghai, "600001", plainDays(3));  // exactly N: not evaluated
    writeDays(dir.path(), Market::Shanghai, "600002", plainDays(4));  // N + 1: window 2 .. 4
    // 600003 has no day file
    writeDays(dir.path(), Market::Shanghai, "600004", plainDays(10));
    // With n = 3 a stock needs more than three records to be screened, and 600003 without a day
    // file is skipped rather than failing the run.
    auto out = runScreening(dir.path(), Market::Shanghai, noConditions(), 3);
    ASSERT_TRUE(out.ok()) << out.error().message();
    EXPECT_EQ(listedCodes(dir.path()), (std::vector<std::string>{"600002", "600004"}));
    EXPECT_EQ(markedRecords(dir.path(), Market::Shanghai, "600001"), std::vector<int>{});
    // The last three of plainDays(4) are records 2 to 4; with no conditions all of them hit and
    // are marked.
    EXPECT_EQ(markedRecords(dir.path(), Market::Shanghai, "600002"), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(markedRecords(dir.path(), Market::Shanghai, "600004"), (std::vector<int>{8, 9, 10}));
    ASSERT_EQ(out->listed.size(), 2u);
    EXPECT_EQ(out->listed[0].dates, (std::vector<std::int32_t>{20240102, 20240103, 20240104}));
    // Index 1 is record 2, and a hit is marked with 1.0.
    EXPECT_EQ(readDays(dir.path(), Market::Shanghai, "600002")[1].ScreenMark, 1.0f);
    // The result list copies the name record bytes and carries the market.
    const auto list = *readResultList(dir / kResultListFileName);
    // Shanghai entries carry market 1 in the list.
    EXPECT_EQ(list[0].market, 1);
    EXPECT_EQ(list[1].nameText(), "丁");
}

TEST(ScreeningRun, OldMarksAreClearedEverywhereInTheMarketOnly) {
    test::TempDir dir;
    writeNames(dir.path(), Market::Shenzhen, {{"000001", "甲"}, {"000002", "乙"}});
    writeNames(dir.path(), Market::Shanghai, {{"000001", "甲"}});
    // Old marks on records 1, 6 and 30 plus a negative mark on record 8, used for both markets.
    auto marked = plainDays(30);
    marked[0].ScreenMark = 1;
    marked[5].ScreenMark = 2.5f;
    marked[29].ScreenMark = 1;
    marked[7].ScreenMark = -1;  // not above 0: left as it is
    writeDays(dir.path(), Market::Shenzhen, "000001", marked);
    // Three records is below n = 5, so this stock is never evaluated, yet its old marks must still
    // be cleared.
    writeDays(dir.path(), Market::Shenzhen, "000002", {marked.begin(), marked.begin() + 3});  // too short
    writeDays(dir.path(), Market::Shanghai, "000001", marked);

    // ReversalCond 大于 5 never holds on these days.
    Formula f = Formula::defaults();
    f[ConditionId::Reversal] = {.on = true, .compare = Compare::Greater, .number = 5};
    // Only Shenzhen is screened, so the Shanghai file with the same code must keep records 1, 6
    // and 30 marked.
    auto out = runScreening(dir.path(), Market::Shenzhen, *compileFormula(f), 5);
    ASSERT_TRUE(out.ok());
    EXPECT_TRUE(out->listed.empty());
    EXPECT_TRUE(listedCodes(dir.path()).empty());
    EXPECT_EQ(markedRecords(dir.path(), Market::Shenzhen, "000001"), std::vector<int>{});
    EXPECT_EQ(markedRecords(dir.path(), Market::Shenzhen, "000002"), std::vector<int>{});
    EXPECT_EQ(readDays(dir.path(), Market::Shenzhen, "000001")[7].ScreenMark, -1.0f);
    EXPECT_EQ(markedRecords(dir.path(), Market::Shanghai, "000001"), (std::vector<int>{1, 6, 30}));
}

TEST(ScreeningRun, MissingNameTableGivesAnEmptyList) {
    test::TempDir dir;
    // A leftover 23-byte result list; with no name table the run still succeeds and truncates the
    // list to nothing.
    test::writeBytes(dir / kResultListFileName, std::vector<std::byte>(23, std::byte{1}));
    auto out = runScreening(dir.path(), Market::Shanghai, noConditions(), 3);
    ASSERT_TRUE(out.ok());
    EXPECT_TRUE(out->listed.empty());
    EXPECT_EQ(fs::file_size(dir / kResultListFileName), 0u);
}

TEST(ScreeningRun, WindowOutsideOneByteIsRefusedBeforeAnyWrite) {
    test::TempDir dir;
    writeNames(dir.path(), Market::Shanghai, {{"600001", "甲"}});
    auto days = plainDays(300);
    days[0].ScreenMark = 1;
    writeDays(dir.path(), Market::Shanghai, "600001", days);
    // Both windows are refused, and the checks below show the refusal comes before the old mark on
    // record 1 is cleared and before any result list is created.
    for (long long n : {0LL, 256LL}) EXPECT_FALSE(runScreening(dir.path(), Market::Shanghai, noConditions(), n).ok());
    EXPECT_EQ(markedRecords(dir.path(), Market::Shanghai, "600001"), std::vector<int>{1});
    EXPECT_FALSE(fs::exists(dir / kResultListFileName));
}

void plainRun(const fs::path& appDir, Market market, const ScreeningSettings& settings, long long n) {
    ASSERT_TRUE(test::plainScreeningRun(appDir, market, settings, n).ok());
}

// Sixteen codes indexed by pick(0, 15); names are drawn from them with repeats, so a code can
// appear twice in one table.
const char* const kCodes[] = {"600000", "600001", "600002", "600003", "600004", "600005", "600006", "600007",
                              "600008", "600009", "600010", "600011", "600012", "600013", "600014", "600015"};

StockDayRecord randomDay(std::mt19937& rng, int date) {
    // Every field takes one of five values, so comparisons between fields and against a formula's
    // small numbers often tie or sit at their edges.
    std::uniform_int_distribution<int> small(0, 4);
    StockDayRecord d;
    d.Date = date;
    d.Open = 10000 + 500 * small(rng);
    d.High = 10000 + 500 * small(rng);
    d.Low = 10000 + 500 * small(rng);
    d.Close = 10000 + 500 * small(rng);
    d.RefPrice = 10 + 0.5f * small(rng);
    d.VolumeRatio = 0.5f * small(rng);
    d.ReversalCount = static_cast<float>(small(rng));
    float* prices[] = {&d.HighPrice3,   &d.FocusPrice3, &d.LowPrice3,    &d.HighPrice6,   &d.FocusPrice6,
                       &d.LowPrice6,    &d.HighPrice10, &d.FocusPrice10, &d.LowPrice10,   &d.HighPrice20,
                       &d.FocusPrice20, &d.LowPrice20,  &d.HighPrice30,  &d.FocusPrice30, &d.LowPrice30};
    // Absent values (0 before a window is full, NaN where marked) among the present ones.
    d.Volume = 100 * small(rng);
    // One day in five gets a NaN volume ratio.
    if (small(rng) == 0) d.VolumeRatio = std::numeric_limits<float>::quiet_NaN();
    for (float* p : prices) {
        // Each price is 0 with chance 1/5, NaN with chance 1/25 (pick 1 and a second draw of 0),
        // and otherwise 9 to 11 in steps of 0.5.
        const int pick = small(rng);
        *p = pick == 0                      ? 0.0f
             : pick == 1 && small(rng) == 0 ? std::numeric_limits<float>::quiet_NaN()
                                            : 9 + 0.5f * small(rng);
    }
    float* eds[] = {&d.Ed3, &d.Ed6, &d.Ed10, &d.Ed20, &d.Ed30};
    // ED values run from -2 to 2, so comparisons against 0 land on both sides and on equality.
    for (float* e : eds) *e = static_cast<float>(small(rng) - 2);
    const int mark = small(rng);
    // Old marks of 1 and 3 are above zero and must be cleared, -2 must be kept, and 0 (two chances
    // in five) is unmarked.
    d.ScreenMark = mark == 0 ? 1.0f : mark == 1 ? 3.0f : mark == 2 ? -2.0f : 0.0f;
    // One day in five has a reserved byte set, so the byte comparison also requires both runs to
    // leave reserved bytes alike.
    if (small(rng) == 0) d.Reserved1[0] = std::byte{0x5A};
    return d;
}

// Any formula the screen can hold, pairs with neither button included (a foreign record).
Formula randomFormula(std::mt19937& rng) {
    Formula f = Formula::defaults();
    std::uniform_int_distribution<int> coin(0, 1), die(0, 5);
    for (const ConditionControls& entry : conditionTable()) {
        Condition& c = f[entry.id];
        // Each condition is on with chance 1/6, and its comparison is Greater 3/6, Less 2/6 or
        // None 1/6, so some switched-on conditions have no comparison.
        c.on = die(rng) == 0;
        const int pick = die(rng);
        c.compare = pick < 3 ? Compare::Greater : pick < 5 ? Compare::Less : Compare::None;
        // Numbers fall in half steps from -1.5 to 5, set only where the condition has a number
        // box.
        if (entry.numberBox != kNoControl) c.number = die(rng) - 1.5 * coin(rng);
        for (std::string* operand : {&c.left, &c.right}) {
            // Each operand keeps its default with chance 1/6 and otherwise takes one of the
            // entry's operands; a condition with no right combo then has its right operand
            // cleared.
            if (entry.operands.empty() || die(rng) == 0) continue;
            *operand = entry.operands[std::uniform_int_distribution<std::size_t>(0, entry.operands.size() - 1)(rng)];
        }
        if (entry.rightCombo == kNoControl) c.right.clear();
    }
    for (CountingGroup& g : f.groups) {
        const int pick = die(rng);
        g.mode = pick < 3 ? CountMode::Total : pick < 5 ? CountMode::Consecutive : CountMode::None;
        // Day counts of 1, 2 or 3, each with chance 1/3.
        g.dayCount = 1 + die(rng) / 2;
    }
    return f;
}

// Takes every regular file under the app directory except those ending in .idx, keyed by relative
// path. Two stores therefore compare equal only when each such file matches byte for byte.
std::map<std::string, std::vector<std::byte>> snapshot(const fs::path& appDir) {
    std::map<std::string, std::vector<std::byte>> files;
    for (const auto& e : fs::recursive_directory_iterator(appDir))
        if (e.is_regular_file() && e.path().extension() != ".idx")
            files[fs::relative(e.path(), appDir).string()] = test::readBytes(e.path());
    return files;
}

TEST(ScreeningRunDifferential, FastClearingMatchesThePlainTwoPasses) {
    // The fixed seed makes a failure reproducible with the store and run numbers printed in its
    // message.
    std::mt19937 rng(20240601);
    std::int64_t trusted = 0, scanned = 0, summarized = 0;
    for (int store = 0; store < 6; ++store) {
        test::TempDir fast, plain;
        std::vector<std::pair<std::string, std::string>> names;
        std::uniform_int_distribution<int> length(0, 40), pick(0, 15), die(0, 5), change(0, 9);
        // Twelve names drawn from sixteen codes, so some codes are named twice and some day files
        // belong to no named stock.
        for (int i = 0; i < 12; ++i) names.emplace_back(kCodes[pick(rng)], "股" + std::to_string(i));
        for (const fs::path& dir : {fast.path(), plain.path()}) {
            writeNames(dir, Market::Shanghai, names);
            writeNames(dir, Market::Shenzhen, {});
        }
        auto writeStock = [&](const std::string& code, int n) {
            std::vector<StockDayRecord> days;
            for (int i = 0; i < n; ++i) days.push_back(randomDay(rng, 20230101 + i));
            writeDays(fast.path(), Market::Shanghai, code, days);
            writeDays(plain.path(), Market::Shanghai, code, days);
            if (die(rng) == 0) {  // a partial record at the end, left by an interrupted write
                for (const fs::path& dir : {fast.path(), plain.path()}) {
                    auto bytes = test::readBytes(dir / "shdata" / (code + ".day"));
                    bytes.resize(bytes.size() + 50, std::byte{0x3F});
                    test::writeBytes(dir / "shdata" / (code + ".day"), bytes);
                }
            }
        };
        // Each code gets a day file of 0 to 40 records with chance 5/6; the rest have none.
        for (const char* code : kCodes)
            if (die(rng) != 0) writeStock(code, length(rng));

        std::optional<ScreeningSettings> settings;
        long long n = 1;
        for (int run = 0; run < 8; ++run) {
            // Often the same formula again: most stocks then keep their marks and are screened
            // from the window summary.
            if (!settings || die(rng) < 3) {
                auto compiled = compileFormula(randomFormula(rng));
                ASSERT_TRUE(compiled.ok());
                settings = *compiled;
                // Windows of 1, 4, 7, 10, 13 or 16 records; a new formula comes with a new window
                // length.
                n = 1 + die(rng) * 3;
            }
            // Stocks read ahead on worker threads or one after another: the same files either way.
            const ScreeningOptions options{.threads = store % 2 == 0 ? 0u : 3u};
            auto out = runScreening(fast.path(), Market::Shanghai, *settings, n, {}, options);
            ASSERT_TRUE(out.ok()) << out.error().message();
            // Counters are summed over all stores and runs, and the checks at the end need each
            // path taken at least once.
            trusted += out->trustedFiles;
            scanned += out->scannedFiles;
            summarized += out->summarizedFiles;
            plainRun(plain.path(), Market::Shanghai, *settings, n);
            // Compared after every run, so the first difference names its store and run.
            ASSERT_EQ(snapshot(fast.path()), snapshot(plain.path())) << "store " << store << " run " << run;

            // Changes behind the run's back between runs, the same in both stores.
            const std::string code = kCodes[pick(rng)];
            // Cases 0 to 5 each make one change with chance 1/10; the other four values leave both
            // stores unchanged.
            switch (change(rng)) {
                case 0:
                    writeStock(code, length(rng));
                    break;  // the append rewrote the file
                case 1: {
                    for (const fs::path& dir : {fast.path(), plain.path()}) {
                        const auto path = dir / "shdata" / (code + ".day");
                        // Writes 1.0 straight into record 1's screen mark field in both stores;
                        // missing or empty files are skipped.
                        if (!fs::exists(path) || fs::file_size(path) == 0) continue;
                        auto file =
                            std::move(*RecordFile::open(path, StockDayRecord::kSize, RecordFile::Access::ReadWrite));
                        std::array<std::byte, 4> one;
                        le::putF32(one.data(), 1.0f);
                        ASSERT_TRUE(file.writeFieldInPlace(1, kScreenMarkOffset, one).ok());  // a stray mark
                    }
                    break;
                }
                case 2:
                    for (const fs::path& dir : {fast.path(), plain.path()})
                        fs::remove(dir / "shdata" / (code + ".day"));
                    break;
                case 3: {  // the append added a day at the end
                    const auto day = randomDay(rng, 20240101);
                    for (const fs::path& dir : {fast.path(), plain.path()}) {
                        const auto path = dir / "shdata" / (code + ".day");
                        if (!fs::exists(path)) continue;
                        auto file = std::move(*DayFile::open(path, RecordFile::Access::ReadWrite));
                        ASSERT_TRUE(file.appendRecords(encodeDays(std::vector<StockDayRecord>{day})).ok());
                    }
                    break;
                }
                case 4: {  // the summary damaged
                    // Only the fast store has a summary: one byte from offset 20 on gets bit 0x04
                    // flipped, and a file under 30 bytes is left alone.
                    const auto path = windowSummaryPath(fast.path(), Market::Shanghai);
                    if (!fs::exists(path) || fs::file_size(path) < 30) break;
                    auto bytes = test::readBytes(path);
                    bytes[std::uniform_int_distribution<std::size_t>(20, bytes.size() - 1)(rng)] ^= std::byte{0x04};
                    test::writeBytes(path, bytes);
                    break;
                }
                case 5:
                    // Only the fast store is touched, for the same reason.
                    fs::remove(windowSummaryPath(fast.path(), Market::Shanghai));
                    break;
                default:
                    break;  // unchanged: the next run trusts the index
            }
        }
    }
    // Each counter must be positive, so the runs used the index, read day files and used the
    // summary.
    EXPECT_GT(trusted, 0);
    EXPECT_GT(scanned, 0);
    EXPECT_GT(summarized, 0);
}

// The window summary stands for a day file only while the file is as the last run left it:
// every kind of change sends the stock back to its file, and the results stay those of the
// plain two passes.
TEST(ScreeningRunSummary, EachChangeSendsTheStockBackToItsFile) {
    // 反转数 大于 5 holds only where ReversalCount was raised.
    Formula f = Formula::defaults();
    f[ConditionId::Reversal] = {.on = true, .compare = Compare::Greater, .number = 5};
    const ScreeningSettings settings = *compileFormula(f);
    const std::vector<std::string> codes = {"600000", "600001", "600002"};
    // Builds n plain days with ReversalCount raised on the 1-based record hit.
    auto daysWithHit = [](int n, int hit) {
        auto days = plainDays(n);
        days[static_cast<std::size_t>(hit - 1)].ReversalCount = 9;
        return days;
    };
    const struct {
        const char* change;
        std::int64_t summarized;  // of the three stocks, on the run after the change
        std::function<void(const fs::path& app)> apply;
    } cases[] = {
        {"nothing", 3, [](const fs::path&) {}},
        {"a day appended to one stock", 2,
         [&](const fs::path& app) {
             // Record 41 with a raised count goes on the end of 600001, so the five-record window
             // becomes records 37 to 41 and holds two hits.
             auto file = std::move(*DayFile::open(app / "shdata" / "600001.day", RecordFile::Access::ReadWrite));
             auto day = plainDays(41).back();
             day.ReversalCount = 9;
             ASSERT_TRUE(file.appendRecords(encodeDays(std::vector<StockDayRecord>{day})).ok());
         }},
        {"one stock rewritten whole, same bytes", 2,
         [&](const fs::path& app) {
             const auto path = app / "shdata" / "600002.day";
             // The same bytes written back whole; the expected count of 2 shows that the rewrite
             // alone keeps the summary from standing in for that stock.
             ASSERT_TRUE(DayFile::replaceWhole(path, test::readBytes(path), false).ok());
         }},
        {"a value changed in place, length and modification time kept", 2,
         [&](const fs::path& app) {
             const auto path = app / "shdata" / "600000.day";
             struct stat before {};
             ASSERT_EQ(::stat(path.c_str(), &before), 0);
             {
                 auto file = std::move(*DayFile::open(path, RecordFile::Access::ReadWrite));
                 // Raises the count on record 38, then puts back the times stat read, so only the
                 // content differs.
                 auto day = *file.read(38);
                 day.ReversalCount = 9;
                 ASSERT_TRUE(file.write(38, day).ok());
             }
             const struct timespec times[2] = {before.st_atim, before.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
         }},
        {"summary left behind by a run with a longer window", 0,
         [&](const fs::path& app) {
             // The summary holds 600001 without a hit; the mark index then learns of the file's new
             // content from a run that neither reads nor writes the summary (and clears every
             // mark, so no stock is as the summary saw it).
             writeDays(app, Market::Shanghai, "600001", plainDays(40));
             ASSERT_TRUE(runScreening(app, Market::Shanghai, settings, 5).ok());
             writeDays(app, Market::Shanghai, "600001", daysWithHit(40, 39));
             ASSERT_TRUE(runScreening(app, Market::Shanghai, settings, 70).ok());
         }},
        {"summary removed", 0, [](const fs::path& app) { fs::remove(windowSummaryPath(app, Market::Shanghai)); }},
        {"summary damaged", 0,
         [](const fs::path& app) {
             const auto path = windowSummaryPath(app, Market::Shanghai);
             if (!fs::exists(path)) return;  // the plain store has none
             auto bytes = test::readBytes(path);
             bytes[bytes.size() - 100] ^= std::byte{1};  // inside the last stock's records
             test::writeBytes(path, bytes);
         }},
    };
    for (const auto& c : cases) {
        test::TempDir fast, plain;
        for (const fs::path& dir : {fast.path(), plain.path()}) {
            writeNames(dir, Market::Shanghai, {{"600000", "甲"}, {"600001", "乙"}, {"600002", "丙"}});
            // The three stocks get their raised count on records 36, 37 and 38, all inside the
            // five-record window of records 36 to 40.
            for (std::size_t i = 0; i < codes.size(); ++i)
                writeDays(dir, Market::Shanghai, codes[i], daysWithHit(40, 36 + static_cast<int>(i)));
        }
        // This first run leaves a summary in the fast store, as checked below, before the change
        // is applied.
        ASSERT_TRUE(runScreening(fast.path(), Market::Shanghai, settings, 5).ok());
        plainRun(plain.path(), Market::Shanghai, settings, 5);
        ASSERT_TRUE(fs::exists(windowSummaryPath(fast.path(), Market::Shanghai)));
        // Applied to both stores so the plain run sees the same files.
        c.apply(fast.path());
        c.apply(plain.path());
        auto out = runScreening(fast.path(), Market::Shanghai, settings, 5);
        ASSERT_TRUE(out.ok()) << c.change;
        plainRun(plain.path(), Market::Shanghai, settings, 5);
        EXPECT_EQ(out->summarizedFiles, c.summarized) << c.change;
        EXPECT_EQ(snapshot(fast.path()), snapshot(plain.path())) << c.change;
        // Every stock keeps a raised count inside the window in each case, so all three are
        // listed.
        ASSERT_EQ(out->listed.size(), 3u) << c.change;
        for (const auto& stock : out->listed) {
            const auto days = readDays(fast.path(), Market::Shanghai, stock.entry.codeText());
            // Each hit's record number must point at the day whose date it lists, whether it came
            // from the file or from the summary.
            ASSERT_EQ(stock.recordNumbers.size(), stock.dates.size());
            for (std::size_t h = 0; h < stock.dates.size(); ++h)
                EXPECT_EQ(stock.dates[h], days[static_cast<std::size_t>(stock.recordNumbers[h] - 1)].Date) << c.change;
        }
        // The run after that finds every stock in the summary again.
        auto again = runScreening(fast.path(), Market::Shanghai, settings, 5);
        ASSERT_TRUE(again.ok());
        EXPECT_EQ(again->summarizedFiles, 3) << c.change;
        // A longer window than the summary holds reads the files.
        auto longer = runScreening(fast.path(), Market::Shanghai, settings, 7);
        ASSERT_TRUE(longer.ok());
        EXPECT_EQ(longer->summarizedFiles, 0) << c.change;
    }
}

TEST(ScreeningRunIndex, AChangeThatKeepsLengthAndModificationTimeIsStillSeen) {
    test::TempDir dir;
    writeNames(dir.path(), Market::Shanghai, {{"600000", "甲"}});
    writeDays(dir.path(), Market::Shanghai, "600000", plainDays(40));
    const ScreeningSettings none = noConditions();
    // The first run writes marks and the index; the second finds the file as it left it and trusts
    // it.
    ASSERT_TRUE(runScreening(dir.path(), Market::Shanghai, none, 5).ok());
    auto again = runScreening(dir.path(), Market::Shanghai, none, 5);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->trustedFiles, 1);

    // A mark written behind the run's back, with the file's modification time put back.
    const auto path = dir / "shdata" / "600000.day";
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    {
        auto file = std::move(*RecordFile::open(path, StockDayRecord::kSize, RecordFile::Access::ReadWrite));
        std::array<std::byte, 4> one;
        le::putF32(one.data(), 1.0f);
        // Puts 1.0 into the screen mark field of an early record, well before the marked window.
        ASSERT_TRUE(file.writeFieldInPlace(3, kScreenMarkOffset, one).ok());
    }
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);

    auto third = runScreening(dir.path(), Market::Shanghai, none, 5);
    ASSERT_TRUE(third.ok());
    // The file is not trusted despite the same length and modification time, and the run clears
    // the stray mark, leaving only the window's five records marked.
    EXPECT_EQ(third->trustedFiles, 0);
    EXPECT_EQ(markedRecords(dir.path(), Market::Shanghai, "600000"), (std::vector<int>{36, 37, 38, 39, 40}));
}

TEST(ScreeningRunDifferential, DamagedIndexIsIgnored) {
    test::TempDir fast, plain;
    for (const fs::path& dir : {fast.path(), plain.path()}) {
        writeNames(dir, Market::Shanghai, {{"600000", "甲"}});
        auto days = plainDays(20);
        days[2].ScreenMark = 1;
        writeDays(dir, Market::Shanghai, "600000", days);
    }
    // A six-byte file stands where the fast store's mark index goes; the run must still match the
    // plain run, including clearing the old mark on record 3.
    test::writeBytes(markIndexPath(fast.path(), Market::Shanghai), test::bytesOf({'H', 'F', 'X', 'G', 1, 2}));
    ASSERT_TRUE(runScreening(fast.path(), Market::Shanghai, noConditions(), 5).ok());
    plainRun(plain.path(), Market::Shanghai, noConditions(), 5);
    EXPECT_EQ(snapshot(fast.path()), snapshot(plain.path()));
}

}  // namespace
}  // namespace hf

namespace hf {
namespace {

// The index never names a file whose marks are being changed: it is gone from the first changed
// mark until the new marks are on disk, and a run that changes nothing leaves it alone.
TEST(ScreeningRunIndex, OldIndexIsGoneBeforeTheFirstMarkChanges) {
    test::TempDir dir;
    writeNames(dir.path(), Market::Shanghai, {{"600000", "甲"}, {"600001", "乙"}});
    writeDays(dir.path(), Market::Shanghai, "600000", plainDays(40));
    writeDays(dir.path(), Market::Shanghai, "600001", plainDays(40));
    // The first run writes marks and an index for both stocks.
    ASSERT_TRUE(runScreening(dir.path(), Market::Shanghai, noConditions(), 5).ok());
    const auto index = markIndexPath(dir.path(), Market::Shanghai);
    ASSERT_TRUE(fs::exists(index));

    std::vector<bool> seen;
    // Records whether the index exists each time the run calls back; each run here calls it twice.
    auto watch = [&] { seen.push_back(fs::exists(index)); };
    ASSERT_TRUE(runScreening(dir.path(), Market::Shanghai, noConditions(), 5, watch).ok());
    EXPECT_EQ(seen, (std::vector<bool>{true, true}));  // same marks: nothing written

    seen.clear();
    auto out = runScreening(dir.path(), Market::Shanghai, noConditions(), 6, watch);  // one more day marked
    ASSERT_TRUE(out.ok());
    // The index is still there at the first call and gone at the second, after marks began
    // changing; once the run ends it is back.
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    EXPECT_TRUE(fs::exists(index));
    auto again = runScreening(dir.path(), Market::Shanghai, noConditions(), 6);
    ASSERT_TRUE(again.ok());
    // The new index names both files again, so the next run trusts both.
    EXPECT_EQ(again->trustedFiles, 2);
}

}  // namespace
}  // namespace hf
