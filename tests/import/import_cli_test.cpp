/*
 * Drives the command-line program end to end through test::runCli and checks exit status, standard
 * output and standard error for the demo-import, check, append and help commands. The first test
 * builds two demo import files with the same options and compares them. It then checks one and
 * appends it twice into a fresh app directory, first to see the stored counts and then to see
 * every record reported as a duplicate. The second test covers missing and malformed input, a
 * write that fails partway, a bad option and a help request. The third shows that append refuses
 * daily bar files before writing anything.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <span>

#include "import/store_fixture.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

namespace fs = std::filesystem;

TEST(ImportCli, DemoImportCheckAndAppend) {
    test::TempDir dir;
    const std::string a = (dir / "a.day").string(), b = (dir / "b.day").string();
    // Both files get identical options, seed included, so their bytes must match below.
    for (const auto& out : {a, b}) {
        const auto r =
            test::runCli({"demo-import", out, "--stocks", "6", "--days", "30", "--start", "20240105", "--seed", "3"});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    EXPECT_EQ(test::readBytes(a), test::readBytes(b));
    // The demo writes 8 records per day for 6 stocks, so 8 × 30 days × 212 bytes per import record
    // = 50880 bytes.
    EXPECT_EQ(fs::file_size(a), 8u * 30u * 212u);

    auto check = test::runCli({"check", a});
    EXPECT_EQ(check.status, 0) << check.err;
    // Keeps the output through the end of its second line: the header row and the first data row,
    // where 240 = 8 × 30 records and no trailing bytes.
    EXPECT_EQ(check.out.substr(0, check.out.find('\n', check.out.find('\n') + 1) + 1),
              "Records\tTrailingBytes\tCheck\n240\t0\tpassed\n");
    // Both index names must be present on the start date.
    EXPECT_NE(check.out.find("20240105\t999999\t上证指数\t"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("20240105\t399001\t深证成指\t"), std::string::npos) << check.out;

    const std::string app = (dir / "app").string();
    auto append = test::runCli({"--appdir", app, "append", a});
    ASSERT_EQ(append.status, 0) << append.err;
    // A first append into an empty store stores every record, finds no duplicate, and counts all 8
    // codes as new stocks.
    EXPECT_EQ(append.out,
              "Records\tStored\tDuplicates\tRejected\tOtherMarket\tNewStocks\tRenamedStocks\tTrailingBytes\n"
              "240\t240\t0\t0\t0\t8\t0\t0\n");
    EXPECT_EQ(append.err, "读入240条 存入240条 重复0条 代码无效0条 他市0条 新股8只 更名0只\n");
    // The Shanghai index code gets one stored day per generated trading day, 30 in all, and its
    // earliest is the --start date.
    EXPECT_EQ(test::storedDates(dir / "app" / "shdata" / "999999.day").size(), 30u);
    EXPECT_EQ(test::storedDates(dir / "app" / "shdata" / "999999.day").front(), 20240105);

    // Appending the same file again stores nothing: all 240 records count as duplicates and
    // standard error switches to the 已是最新 sentence.
    append = test::runCli({"--appdir", app, "append", a});
    // Skips the header row and compares only the counts.
    EXPECT_EQ(append.out.substr(append.out.find('\n') + 1), "240\t0\t240\t0\t0\t0\t0\t0\n");
    EXPECT_EQ(append.err, "已是最新：没有新的日线，读入的240条都已存放\n");
}

TEST(ImportCli, FailuresAndUsage) {
    test::TempDir dir;
    // Twenty whole 212-byte records, all spaces; the check refuses the file with exit 1 and the
    // faulty-file sentence.
    std::vector<std::byte> few(20 * 212, std::byte{' '});
    test::writeBytes(dir / "few.day", few);
    auto r = test::runCli({"check", (dir / "few.day").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("数据文件可能有误，请检查"), std::string::npos);
    // A file that does not exist fails with exit 1 for both check and append.
    r = test::runCli({"check", (dir / "none.day").string()});
    EXPECT_EQ(r.status, 1);
    r = test::runCli({"--appdir", (dir / "app").string(), "append", (dir / "none.day").string()});
    EXPECT_EQ(r.status, 1);
    // A write that fails: the summary so far on standard output, the reason on standard error, exit 1.
    ASSERT_EQ(test::runCli({"demo-import", (dir / "in.day").string(), "--stocks", "4", "--days", "5"}).status, 0);
    fs::create_directories(dir / "app2" / "shdata" / "999999.day");  // a directory where a day file belongs
    r = test::runCli({"--appdir", (dir / "app2").string(), "append", (dir / "in.day").string()});
    // The append still prints its summary header before failing, and standard error names both the
    // interrupted append and the day file it could not write.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.rfind("Records\tStored\t", 0), 0u) << r.out;
    EXPECT_NE(r.err.find("数据追加中断"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("999999.day"), std::string::npos) << r.err;
    // 20240230 is no calendar date; this bad option value exits 2, while the failures above exit
    // 1.
    r = test::runCli({"demo-import", (dir / "x.day").string(), "--start", "20240230"});
    EXPECT_EQ(r.status, 2);
    // Help for a command exits 0 and prints its usage on standard output.
    r = test::runCli({"append", "--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("append 文件"), std::string::npos);
}

// Daily bars handed to append: refused with the way to bring them in, nothing written. A real
// client day file of 264 records once went through as 264 rows of another market.
TEST(ImportCli, AppendOfDailyBarsPointsToTheImport) {
    test::TempDir dir;
    const fs::path sample = test::sharedDataDir() / "tdx-sample" / "vipdoc" / "sh" / "lday" / "sh600000.day";
    const fs::path csv = dir / "bars.csv";
    // A CSV of daily bars with a header row and one bar.
    const std::string text =
        "ts_code,trade_date,open,high,low,close,pre_close,change,pct_chg,vol,amount\n"
        "600000.SH,20240102,1,1,1,1,1,0,0,1,1\n";
    const auto bytes = std::as_bytes(std::span(text.data(), text.size()));
    test::writeBytes(csv, std::vector<std::byte>(bytes.begin(), bytes.end()));
    // init creates the store, so the shdata directory checked in the loop exists.
    ASSERT_EQ(test::runCli({"--appdir", (dir / "app").string(), "init"}).status, 0);
    for (const fs::path& file : {sample, csv}) {
        const auto r = test::runCli({"--appdir", (dir / "app").string(), "append", file.string()});
        // Each file is refused with exit 1 and nothing on standard output, and the hint toward
        // import goes to standard error.
        EXPECT_EQ(r.status, 1) << file << r.out;
        EXPECT_EQ(r.out, "") << file;
        EXPECT_NE(r.err.find("请用“导入日线”导入（命令行用 hefeng-cli import）"), std::string::npos) << r.err;
        EXPECT_TRUE(fs::is_empty(dir / "app" / "shdata")) << file;
    }
    // An import file passes, whatever its name.
    ASSERT_EQ(test::runCli({"demo-import", (dir / "in.csv").string(), "--stocks", "2", "--days", "21"}).status, 0);
    EXPECT_EQ(test::runCli({"--appdir", (dir / "app").string(), "append", (dir / "in.csv").string()}).status, 0);
}

}  // namespace
}  // namespace hf
