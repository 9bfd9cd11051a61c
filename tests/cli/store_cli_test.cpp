/*
 * Runs the command-line program's read commands against a temporary application directory and
 * checks what they print and the exit status they return. Each test writes records straight
 * through NameTable or DayFile, then starts the program through the cli helper, which points it at
 * that directory with --appdir. Output is compared as tab-separated text, header line first. The
 * exit statuses the cases expect are 0 for success, 1 for a command that fails while running, with
 * a single line on stderr, and 2 for arguments that are refused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <map>
#include <sstream>

#include "base/version.h"
#include "store/record_file.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace hf {
namespace {
namespace fs = std::filesystem;

class StoreCli : public ::testing::Test {
protected:
    test::CliRun cli(std::vector<std::string> args) {
        // The flag goes in front of the command, so every run of the helper reads this test's
        // directory; runs that must not carry the flag call test::runCli directly.
        args.insert(args.begin(), {"--appdir", dir.path().string()});
        return test::runCli(args);
    }
    // The fixture is built again for each test, so each test starts with an empty directory.
    test::TempDir dir;
};

TEST_F(StoreCli, InitCreatesTheStoreAndNamesPrintsTheTable) {
    auto init = cli({"init"});
    EXPECT_EQ(init.status, 0) << init.err;
    EXPECT_TRUE(fs::is_directory(dir / "shdata"));
    {
        // The table is opened inside a block, so it is released before names reads it. The second
        // code "601" is shorter than six digits, and names prints it exactly as stored.
        auto table = NameTable::open(dir / "shname.tbl", RecordFile::Access::ReadWrite);
        NameRecord r;
        r.setCode("600000");
        r.setName("浦发银行");
        ASSERT_TRUE(table->write(1, r).ok());
        r.setCode("601");
        r.setName("中信");
        ASSERT_TRUE(table->write(2, r).ok());
    }
    auto names = cli({"names", "sh"});
    EXPECT_EQ(names.status, 0);
    // Rows come in record order under the header. An empty table, as for sz, prints the header
    // alone.
    EXPECT_EQ(names.out, "Code\tName\n600000\t浦发银行\n601\t中信\n");
    EXPECT_EQ(cli({"names", "sz"}).out, "Code\tName\n");
}

TEST_F(StoreCli, DaysPrintsEveryFieldAndTheLastN) {
    ASSERT_EQ(cli({"init"}).status, 0);
    {
        // init has made szdata, and CreateReadWrite makes the file. Record i is dated 2024010i,
        // closes at 12340+i and has ChangeRate 0.1·i; only the third has ScreenMark 1.
        auto f = DayFile::open(dir / "szdata" / "000001.day", RecordFile::Access::CreateReadWrite);
        for (int i = 1; i <= 3; ++i) {
            StockDayRecord d;
            d.Date = 20240100 + i;
            d.Close = 12340 + i;
            d.ChangeRate = 0.1f * static_cast<float>(i);
            d.ScreenMark = i == 3 ? 1.0f : 0.0f;
            ASSERT_TRUE(f->write(i, d).ok());
        }
    }
    // With --last 2 only records 2 and 3 are printed, so a fourth line must not exist.
    auto days = cli({"days", "sz", "000001", "--last", "2"});
    ASSERT_EQ(days.status, 0) << days.err;
    std::istringstream lines(days.out);
    std::string header, first, second, extra;
    std::getline(lines, header);
    std::getline(lines, first);
    std::getline(lines, second);
    EXPECT_FALSE(std::getline(lines, extra));
    // Only the two ends of the header are fixed; the columns between them are not checked here.
    EXPECT_TRUE(header.starts_with("Date\tOpen\tHigh\tLow\tClose\tAmount\tVolume\tRefPrice\tChangeRate\t"));
    EXPECT_TRUE(header.ends_with("\tMarkCode\tScreenMark"));
    // Without a reference price the change does not exist: shown "—", its stored 0.2 with --raw.
    EXPECT_TRUE(first.starts_with("20240102\t0\t0\t0\t12342\t0\t0\t—\t—\t")) << first;
    // The last row ends with MarkCode 0 and the ScreenMark 1 set on record 3.
    EXPECT_TRUE(second.ends_with("\t0\t1")) << second;
    const auto raw = cli({"days", "sz", "000001", "--last", "1", "--raw"});
    // With --raw the stored numbers are printed: RefPrice 0 and ChangeRate 0.3 appear where the
    // plain view shows "—".
    EXPECT_NE(raw.out.find("\n20240103\t0\t0\t0\t12343\t0\t0\t0\t0.3\t"), std::string::npos) << raw.out;
}

// Each derived value reads as the screens show it: "—" where absent (by the store's rule, whatever
// the stored number), "≥" before a Long stored at its limit, the stored number otherwise.
TEST_F(StoreCli, DaysShowsAbsentValuesAndValuesAtTheLimit) {
    ASSERT_EQ(cli({"init"}).status, 0);
    StockDayRecord d;
    d.Date = 20240102;
    d.Close = 10500;
    d.Volume = 300;
    // Per the expected map, an Amount stored at kLongLimit is shown as "≥2147483647".
    d.Amount = kLongLimit;
    d.RefPrice = 10.0f;
    d.ChangeRate = 5.0f;
    d.VolumeRatio = 0;     // absent: a day with volume has a ratio above 0
    d.HighPrice3 = 10.5f;  // present
    d.FocusPrice3 = 0;     // absent, and so is Ed3
    d.Ed3 = 1.5f;
    d.FocusPrice10 = 10.2f;
    d.Ed10 = std::numeric_limits<float>::quiet_NaN();  // marked absent
    d.SignalCode = 0;                                  // none, not absent
    d.ReversalCount = 0;                               // absent
    {
        auto f = DayFile::open(dir / "szdata" / "000001.day", RecordFile::Access::CreateReadWrite);
        ASSERT_TRUE(f->write(1, d).ok());
    }
    const auto run = cli({"days", "sz", "000001"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::istringstream lines(run.out);
    std::string header, row;
    std::getline(lines, header);
    std::getline(lines, row);
    std::map<std::string, std::string> shown;
    std::istringstream names(header), cells(row);
    // Header names are paired with cells column by column, and pairing stops at whichever line
    // runs out first.
    for (std::string name, cell; std::getline(names, name, '\t') && std::getline(cells, cell, '\t');)
        shown[name] = cell;
    const std::map<std::string, std::string> expected = {
        {"Close", "10500"},     {"Amount", "≥2147483647"}, {"Volume", "300"},      {"RefPrice", "10"},
        {"ChangeRate", "5"},    {"VolumeRatio", "—"},      {"HighPrice3", "10.5"}, {"FocusPrice3", "—"},
        {"Ed3", "—"},           {"FocusPrice10", "10.2"},  {"Ed10", "—"},          {"SignalCode", "0"},
        {"ReversalCount", "—"}, {"HighPrice30", "—"},      {"Extra1", "0"},
    };
    // shown[name] inserts an empty string for a column that is not printed, so a lost column fails
    // as a mismatch instead of being skipped.
    for (const auto& [name, text] : expected) EXPECT_EQ(shown[name], text) << name;
}

// A code argument is six digits with at most a market mark that agrees with the market; a longer
// or shorter code is refused, never cut to a stock that exists.
TEST_F(StoreCli, CodeArgumentsAreWholeCodes) {
    ASSERT_EQ(cli({"init"}).status, 0);
    {
        auto f = DayFile::open(dir / "szdata" / "000001.day", RecordFile::Access::CreateReadWrite);
        StockDayRecord d;
        d.Date = 20240102;
        ASSERT_TRUE(f->write(1, d).ok());
    }
    // The output for the bare code is the reference: every spelling that is accepted must print
    // the same bytes.
    const std::string expected = cli({"days", "sz", "000001"}).out;
    ASSERT_NE(expected.find("\n20240102\t"), std::string::npos) << expected;
    const struct {
        const char* code;
        int status;
    } cases[] = {
        {"sz000001", 0}, {"SZ000001", 0},  {"000001.SZ", 0}, {"sz.000001", 0}, {"SZ#000001", 0},
        {"0000010", 2},  {"00000", 2},     {"000001x", 2},   {"sh000001", 2},  {"000001.SH", 2},
        {" 000001", 2},  {"000001.XX", 2}, {"bj000001", 2},  {"", 2},
    };
    // The refused cases include a seventh digit, five digits, a trailing letter, a Shanghai mark,
    // a leading space, an unknown suffix, a Beijing mark and an empty code. Each of them returns
    // status 2.
    for (const auto& c : cases) {
        const auto run = cli({"days", "sz", c.code});
        EXPECT_EQ(run.status, c.status) << c.code << ' ' << run.err;
        if (c.status == 0) {
            EXPECT_EQ(run.out, expected) << c.code;
        }
    }
}

TEST_F(StoreCli, ExitStatusesAndHelp) {
    const struct {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"names"}, 2},
        {{"names", "xx"}, 2},
        {{"days", "sh"}, 2},
        {{"days", "sh", "600000", "--last", "abc"}, 2},
        {{"days", "sh", "600000", "--bogus", "1"}, 2},
        {{"nosuchcommand"}, 2},
        {{"days", "sh", "600000"}, 1},
        {{"days", "sh", "../x"}, 2},
        {{"days", "--help"}, 0},
        {{"--help"}, 0},
    };
    for (const auto& c : cases) {
        const auto run = cli(c.args);
        EXPECT_EQ(run.status, c.status) << c.args[0] << " " << run.err;
        // A failure at run time must report exactly one line on stderr.
        if (c.status == 1) {
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
        }
    }
}

TEST_F(StoreCli, WhereAndVersion) {
    // --version needs no store, so it runs without --appdir.
    const auto version = test::runCli({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "hefeng-cli " + std::string(programVersion()) + "\n");

    EXPECT_EQ(cli({"where"}).out, dir.path().string() + "\n");
    test::TempDir other;
    ::setenv("HEFENG_APPDIR", other.path().c_str(), 1);
    const auto fromEnvironment = test::runCli({"where"});
    const auto flagWins = cli({"where"});
    ::unsetenv("HEFENG_APPDIR");
    EXPECT_EQ(fromEnvironment.out, other.path().string() + "\n");
    // --appdir takes precedence over HEFENG_APPDIR, and the variable is used only when no flag is
    // given.
    EXPECT_EQ(flagWins.out, dir.path().string() + "\n");
    // where only prints the directory; it must not create the store that init would.
    EXPECT_FALSE(fs::exists(dir / "shdata")) << "where changes nothing";
}

}  // namespace
}  // namespace hf
