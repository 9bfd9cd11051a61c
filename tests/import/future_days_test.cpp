// Days after tomorrow are never stored, from any source; a store that took one before is
// mended by trim; and the import's exit status says whether anything was taken.
#include "import/future_days.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "base/le.h"
#include "base/numbers.h"
#include "import/bar_import.h"
#include "import/import_record.h"
#include "import/store_fixture.h"
#include "store/mark_index.h"
#include "store/record_file.h"
#include "store/startup.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kFuture = 20991231;

// A client day file: prices in hundredths, amount in yuan, volume in shares.
void writeClientDays(const fs::path& path, const std::vector<std::int32_t>& dates) {
    std::vector<std::byte> raw(dates.size() * 32);
    for (std::size_t i = 0; i < dates.size(); ++i) {
        std::byte* p = raw.data() + i * 32;
        le::putI32(p, dates[i]);
        for (int field = 1; field <= 4; ++field) le::putU32(p + 4 * field, 1000 + static_cast<std::uint32_t>(i));
        le::putF32(p + 20, 1.0e6f);
        le::putU32(p + 24, 100000);
    }
    fs::create_directories(path.parent_path());
    test::writeBytes(path, raw);
}

void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

fs::path freshStore(const test::TempDir& dir) {
    EXPECT_TRUE(prepareStore(dir / "app").empty());
    return dir / "app";
}

BarImportOutcome importQuietly(const fs::path& app, const fs::path& source) {
    BarImportOptions options;
    options.flush = false;
    return importBars(app, {source}, options);
}

std::string reasons(const BarImportOutcome& outcome) {
    std::string all;
    for (const auto& s : outcome.skipped) all += s.reason + '\n';
    return all;
}

// Each kind of source with one good day and one in 2099: the good day stored, the other
// reported and left out.
TEST(FutureDays, RefusedFromEverySource) {
    const std::string tsHeader = "ts_code,trade_date,open,high,low,close,pre_close,change,pct_chg,vol,amount\n";
    const struct {
        const char* name;
        std::function<void(const fs::path&)> write;
    } sources[] = {
        {"client day file",
         [](const fs::path& in) {
             writeClientDays(in / "sh600001.day", {20240102, kFuture});
         }},
        {"text export",
         [](const fs::path& in) {
             writeText(in / "SH#600001.txt",
                       "600001 测试 日线 不复权\n日期\t开盘\t最高\t最低\t收盘\t成交量\t成交额\n"
                       "2024/01/02\t7.2\t7.3\t7.1\t7.2\t100\t72000\n"
                       "2099/12/31\t7.2\t7.3\t7.1\t7.2\t100\t72000\n");
         }},
        {"csv",
         [&](const fs::path& in) {
             writeText(in / "ts.csv", tsHeader +
                                          "600001.SH,20240102,7.2,7.3,7.1,7.2,7.1,0,0,1,72\n"
                                          "600001.SH,20991231,7.2,7.3,7.1,7.2,7.2,0,0,1,72\n");
         }},
        {"212-byte file",
         [](const fs::path& in) {
             fs::create_directories(in);
             const std::vector<ImportRecord> records = {test::makeImport("测试", "600001", 1, 20240102),
                                                        test::makeImport("测试", "600001", 1, kFuture)};
             ASSERT_TRUE(writeImportFile(in / "in.day", records).ok());
         }},
    };
    for (const auto& source : sources) {
        SCOPED_TRACE(source.name);
        test::TempDir dir;
        const fs::path app = freshStore(dir);
        source.write(dir / "in");
        const auto outcome = importQuietly(app, dir / "in");
        ASSERT_FALSE(outcome.error) << outcome.error->message();
        EXPECT_EQ(outcome.summary.stored, 1);
        EXPECT_EQ(outcome.summary.futureDays, 1);
        EXPECT_EQ(test::storedDates(app / "shdata" / "600001.day"), std::vector<std::int32_t>{20240102});
        EXPECT_NE(reasons(outcome).find("晚于"), std::string::npos) << reasons(outcome);
        EXPECT_FALSE(everySourceRefused(outcome));
    }
}

TEST(FutureDays, TomorrowIsTheNewestStorableDay) {
    const std::int32_t today = std::stoi(TodayText());
    const std::int32_t newest = newestStorableDate();
    EXPECT_TRUE(isValidDate(newest));
    EXPECT_GT(newest, today);
    EXPECT_LE(newest, today + 8900);  // the next day, at most across a year's end (1231 -> 0101)
}

FileStamp stampOf(const fs::path& path) {
    auto file = DayFile::open(path, RecordFile::Access::ReadOnly);
    EXPECT_TRUE(file);
    return *file->stamp();
}

// A store that took a 2099 day before it was refused: the import says so and names trim; trim
// removes it in one rewrite, the days kept byte for byte; the next import stores the new day.
TEST(FutureDays, TrimMendsAStoreDamagedBeforeTheFix) {
    test::TempDir dir;
    const fs::path app = freshStore(dir);
    const fs::path day = app / "shdata" / "600001.day";
    const fs::path source = dir / "in" / "sh600001.day";
    writeClientDays(source, {20240102, 20240103});
    ASSERT_EQ(importQuietly(app, source).summary.stored, 2);
    const auto kept = test::readBytes(day);
    auto damaged = kept;
    const auto future = test::dayBytes(kFuture, 0x22);
    damaged.insert(damaged.end(), future.begin(), future.end());
    test::writeBytes(day, damaged);

    auto outcome = importQuietly(app, source);
    EXPECT_EQ(outcome.summary.stored, 0);
    EXPECT_NE(reasons(outcome).find("已存的日线有晚于今天的日期 20991231"), std::string::npos) << reasons(outcome);
    EXPECT_NE(reasons(outcome).find(trimCommandText(Market::Shanghai, "600001")), std::string::npos);

    const FileStamp before = stampOf(day);
    const std::string appText = app.string();
    auto run = test::runCli({"--appdir", appText, "trim", "sh", "600001", "--after", TodayText()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Files\tRemovedDays\n1\t1\n");
    EXPECT_EQ(test::readBytes(day), kept);
    // A new file: the screening's mark index and window summary no longer trust their entry.
    EXPECT_FALSE(stampTrusted(before, stampOf(day), std::numeric_limits<std::int64_t>::max()));
    run = test::runCli({"--appdir", appText, "trim", "sh", "600001", "--after", TodayText()});
    EXPECT_EQ(run.out, "Files\tRemovedDays\n0\t0\n");

    writeClientDays(source, {20240102, 20240103, 20240104});
    outcome = importQuietly(app, source);
    EXPECT_EQ(outcome.summary.stored, 1);
    EXPECT_EQ(test::storedDates(day), (std::vector<std::int32_t>{20240102, 20240103, 20240104}));
}

TEST(FutureDays, TrimAllRewritesOnlyTheFilesWithLaterDays) {
    test::TempDir dir;
    const fs::path app = freshStore(dir);
    test::writeDays(app / "szdata" / "000001.day", {20240102, 20240105, 20240108});
    test::writeDays(app / "szdata" / "000002.day", {20240102, 20240103});
    test::writeDays(app / "szdata" / "000003.day", {});
    test::writeDays(app / "shdata" / "600001.day", {20240102, 20240110});
    struct stat untouched {};
    ASSERT_EQ(::stat((app / "szdata" / "000002.day").c_str(), &untouched), 0);

    auto run = test::runCli({"--appdir", app.string(), "trim", "sz", "--all", "--after", "20240104"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Files\tRemovedDays\n1\t2\n");
    EXPECT_EQ(test::storedDates(app / "szdata" / "000001.day"), std::vector<std::int32_t>{20240102});
    struct stat after {};
    ASSERT_EQ(::stat((app / "szdata" / "000002.day").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, untouched.st_ino);
    EXPECT_EQ(test::storedDates(app / "shdata" / "600001.day"), (std::vector<std::int32_t>{20240102, 20240110}));
    EXPECT_EQ(test::treeFiles(app / "szdata").size(), 3u);  // no temporary left

    const struct {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"trim", "sz", "000001"}, 2},
        {{"trim", "sz", "000001", "--after", "2024010"}, 2},
        {{"trim", "sz", "000001", "--after", "20240230"}, 2},
        {{"trim", "sz", "0000010", "--after", "20240104"}, 2},
        {{"trim", "sz", "--all", "000001", "--after", "20240104"}, 2},
        {{"trim", "sz", "000009", "--after", "20240104"}, 1},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--appdir", app.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(test::runCli(args).status, c.status) << c.args.back();
    }
}

// Exit 1 only when every source was refused; refused sources are listed on stderr also when
// others were stored; finding everything already stored is no failure.
TEST(ImportExitStatus, TellsWhetherAnythingWasTaken) {
    const struct {
        const char* name;
        std::function<void(const fs::path&)> write;
        bool importTwice;
        int status;
        std::vector<std::string> errWords;
    } cases[] = {
        {"truncated day file",
         [](const fs::path& in) {
             writeClientDays(in / "sh600001.day", {20240102});
             fs::resize_file(in / "sh600001.day", 20);
         },
         false,
         1,
         {"sh600001.day", "没有存入任何日线"}},
        {"csv whose only row has a bad date",
         [](const fs::path& in) {
             writeText(in / "ak.csv",
                       "日期,股票代码,开盘,收盘,最高,最低,成交量,成交额\n"
                       "2024-13-02,600000,7.2,7.2,7.3,7.1,100,72000\n");
         },
         false,
         1,
         {"ak.csv", "没有存入任何日线"}},
        {"only a day after tomorrow",
         [](const fs::path& in) { writeClientDays(in / "sh600001.day", {kFuture}); },
         false,
         1,
         {"晚于今天"}},
        {"mixed folder",
         [](const fs::path& in) {
             writeClientDays(in / "sh600001.day", {20240102});
             writeClientDays(in / "sz000002.day", {20240102});
             fs::resize_file(in / "sz000002.day", 20);
         },
         false,
         0,
         {"sz000002.day"}},
        {"nothing new", [](const fs::path& in) { writeClientDays(in / "sh600001.day", {20240102}); }, true, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string app = (dir / "app").string();
        c.write(dir / "in");
        const std::vector<std::string> args = {"--appdir", app, "import", (dir / "in").string()};
        if (c.importTwice) {
            ASSERT_EQ(test::runCli(args).status, 0);
        }
        const auto run = test::runCli(args);
        EXPECT_EQ(run.status, c.status) << run.err;
        for (const auto& word : c.errWords) EXPECT_NE(run.err.find(word), std::string::npos) << word << '\n' << run.err;
        if (c.status == 0) {
            EXPECT_EQ(run.err.find("没有存入任何日线"), std::string::npos) << run.err;
        }
    }
}

}  // namespace
}  // namespace hf
