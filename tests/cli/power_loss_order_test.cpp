// Every writing command replaces files in the order that survives a power cut: the new content
// written beside and flushed, then renamed over the old, then the directory flushed; new and
// removed entries flushed in their directory. Each command's steps are traced by the program
// itself (HEFENG_IO_TRACE) and checked in order.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "query/formula_codec.h"
#include "query/formula_record.h"
#include "support/io_order.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

namespace fs = std::filesystem;

void writeText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

const std::string kBarsHeader = "ts_code,trade_date,open,high,low,close,pre_close,change,pct_chg,vol,amount\n";
const std::string kRecent =
    "600000.SH,20240108,10.00,10.00,10.00,10.00,10.00,0,0,1000,1000\n"
    "600000.SH,20240109,10.00,10.00,10.00,10.00,10.00,0,0,1000,1000\n"
    "000001.SZ,20240108,11.50,11.50,11.50,11.50,11.50,0,0,1000,1150\n";
const std::string kHistory =
    "600000.SH,20240104,15.00,15.00,15.00,15.00,15.00,0,0,1000,1500\n"
    "600000.SH,20240105,15.00,15.00,15.00,15.00,15.00,0,0,1000,1500\n"
    "000001.SZ,20240105,12.00,12.00,12.00,12.00,12.00,0,0,1000,1200\n";

class PowerLossOrder : public ::testing::Test {
protected:
    // Runs a command with its trace; expects it to succeed, to have changed at least one file
    // the way named (a step such as "rename" or "mkdir"), and to keep the order.
    void expectOrdered(std::vector<std::string> args, const std::string& mustInclude) {
        const fs::path trace = dir / ("trace" + std::to_string(++m_runs));
        args.insert(args.begin(), {"--appdir", app.string()});
        const auto run = test::runCli(args, [&] { ::setenv("HEFENG_IO_TRACE", trace.c_str(), 1); });
        ASSERT_EQ(run.status, 0) << args[2] << ": " << run.err;
        const auto events = test::readIoTrace(trace);
        bool included = false;
        for (const auto& e : events) included = included || e.step == mustInclude;
        EXPECT_TRUE(included) << args[2] << " made no " << mustInclude;
        for (const std::string& breach : test::powerLossOrderBreaches(events))
            ADD_FAILURE() << args[2] << ": " << breach;
    }

    test::TempDir dir;
    fs::path app = dir / "data" / "hefeng";

private:
    int m_runs = 0;
};

TEST_F(PowerLossOrder, ImportAppendListScreenInitAndTheSmallFiles) {
    expectOrdered({"init"}, "mkdir");

    // Recent days first, then history before them: appends, whole rewrites, name tables and
    // the implied ex-rights event.
    writeText(dir / "recent.csv", kBarsHeader + kRecent);
    writeText(dir / "history.csv", kBarsHeader + kHistory);
    expectOrdered({"import", (dir / "recent.csv").string()}, "rename");
    expectOrdered({"import", (dir / "history.csv").string()}, "rename");

    const std::string later = (dir / "later.day").string(), earlier = (dir / "earlier.day").string();
    ASSERT_EQ(test::runCli({"demo-import", later, "--stocks", "3", "--days", "5", "--start", "20240301"}).status, 0);
    ASSERT_EQ(test::runCli({"demo-import", earlier, "--stocks", "3", "--days", "5", "--start", "20240201"}).status, 0);
    expectOrdered({"append", later}, "rename");
    expectOrdered({"append", earlier}, "rename");

    expectOrdered({"list", "sh"}, "rename");
    FormulaRecord all;
    fillRecord(all, Formula::defaults(), "全部");
    ASSERT_TRUE(writeFormula(app / kFormulaFileName, 1, all).ok());
    expectOrdered({"screen", "sh", "--number", "1", "--window", "3"}, "rename");

    writeText(dir / "events.csv",
              "code,date,cash_per10,bonus_per10,transfer_per10,rights_per10,rights_price\n"
              "600000,20240301,5,0,0,0,0\n");
    expectOrdered({"import-events", (dir / "events.csv").string()}, "rename");
    expectOrdered({"watch", "add", "sh", "600000"}, "rename");

    // The sweep of leftovers flushes the directory it removed them from.
    writeText(app / "hfcxtbl.tbl.tmp77", "x");
    expectOrdered({"list", "sz"}, "unlink");
}

// The checker itself: each breach it must see.
TEST(PowerLossOrderCheck, FindsEachBreach) {
    using E = test::IoEvent;
    const struct {
        const char* what;
        std::vector<E> events;
        std::size_t breaches;
    } cases[] = {
        {"in order",
         {{"write", "a/x.tmp1", ""}, {"fsync", "a/x.tmp1", ""}, {"rename", "a/x.tmp1", "a/x"}, {"fsync-dir", "a", ""}},
         0},
        {"syncfs at the end",
         {{"write", "a/x.tmp1", ""}, {"fsync", "a/x.tmp1", ""}, {"rename", "a/x.tmp1", "a/x"}, {"syncfs", "a", ""}},
         0},
        {"not flushed", {{"write", "a/x.tmp1", ""}, {"rename", "a/x.tmp1", "a/x"}, {"fsync-dir", "a", ""}}, 1},
        {"written after the flush",
         {{"fsync", "a/x.tmp1", ""}, {"write", "a/x.tmp1", ""}, {"rename", "a/x.tmp1", "a/x"}, {"fsync-dir", "a", ""}},
         1},
        {"directory never flushed",
         {{"write", "a/x.tmp1", ""}, {"fsync", "a/x.tmp1", ""}, {"rename", "a/x.tmp1", "a/x"}},
         1},
        {"syncfs before the rename only",
         {{"write", "a/x.tmp1", ""}, {"syncfs", "a", ""}, {"rename", "a/x.tmp1", "a/x"}},
         2},
        {"another directory flushed", {{"mkdir", "a/b", ""}, {"fsync-dir", "a/b", ""}}, 1},
        {"a removal flushed", {{"unlink", "a/x.tmp3", ""}, {"fsync-dir", "a/", ""}}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(test::powerLossOrderBreaches(c.events).size(), c.breaches) << c.what;
}

}  // namespace
}  // namespace hf
