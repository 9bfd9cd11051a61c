#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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
        args.insert(args.begin(), {"--appdir", dir.path().string()});
        return test::runCli(args);
    }
    test::TempDir dir;
};

TEST_F(StoreCli, InitCreatesTheStoreAndNamesPrintsTheTable) {
    auto init = cli({"init"});
    EXPECT_EQ(init.status, 0) << init.err;
    EXPECT_TRUE(fs::is_directory(dir / "shdata"));
    {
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
    EXPECT_EQ(names.out, "Code\tName\n600000\t浦发银行\n601\t中信\n");
    EXPECT_EQ(cli({"names", "sz"}).out, "Code\tName\n");
}

TEST_F(StoreCli, DaysPrintsEveryFieldAndTheLastN) {
    ASSERT_EQ(cli({"init"}).status, 0);
    {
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
    auto days = cli({"days", "sz", "000001", "--last", "2"});
    ASSERT_EQ(days.status, 0) << days.err;
    std::istringstream lines(days.out);
    std::string header, first, second, extra;
    std::getline(lines, header);
    std::getline(lines, first);
    std::getline(lines, second);
    EXPECT_FALSE(std::getline(lines, extra));
    EXPECT_TRUE(header.starts_with("Date\tOpen\tHigh\tLow\tClose\tAmount\tVolume\tRefPrice\tChangeRate\t"));
    EXPECT_TRUE(header.ends_with("\tMarkCode\tScreenMark"));
    EXPECT_TRUE(first.starts_with("20240102\t0\t0\t0\t12342\t0\t0\t0\t0.2\t")) << first;
    EXPECT_TRUE(second.ends_with("\t0\t1")) << second;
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
        if (c.status == 1) {
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
        }
    }
}

TEST_F(StoreCli, WhereAndVersion) {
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
    EXPECT_EQ(flagWins.out, dir.path().string() + "\n");
    EXPECT_FALSE(fs::exists(dir / "shdata")) << "where changes nothing";
}

}  // namespace
}  // namespace hf
