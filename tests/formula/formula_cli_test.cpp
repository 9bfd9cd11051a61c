// The formula commands and screen --expr / indicators --formula of hefeng-cli.
#include <gtest/gtest.h>

#include <fstream>

#include "import/bar_import.h"
#include "store/record_file.h"
#include "store/startup.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace hf::test {
namespace {

namespace fs = std::filesystem;

class FormulaCli : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(prepareStore(app()).empty());
        BarImportOptions options;
        options.flush = false;
        const fs::path lday = sharedDataDir() / "tdx-sample" / "vipdoc" / "sz" / "lday";
        ASSERT_FALSE(importBars(app(), {lday / "sz000001.day", lday / "sz300750.day"}, options).error);
    }
    fs::path app() const { return m_dir / "app"; }
    CliRun cli(std::vector<std::string> args) {
        args.insert(args.begin(), {"--appdir", app().string()});
        return runCli(args);
    }

    TempDir m_dir;
};

TEST_F(FormulaCli, CheckShowsTheErrorWithItsPosition) {
    const CliRun bad = cli({"formula", "check", "CROSS(MA(C,5),  MA(C))"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "hefeng-cli: 第1行第17列：MA需要2个参数\n");
    const CliRun good = cli({"formula", "check", "M5:MA(C,5); XG:CROSS(C,M5);"});
    EXPECT_EQ(good.status, 0) << good.err;
    EXPECT_EQ(good.out, "公式正确\n输出线\tM5\n输出线\tXG\n选股条件\tXG\n");
}

TEST_F(FormulaCli, AddFromFileShowDelete) {
    const fs::path text = m_dir / "f.txt";
    std::ofstream(text) << "{金叉} DIF:EMA(C,12)-EMA(C,26);\nDEA:EMA(DIF,9);\n";
    EXPECT_EQ(cli({"formula", "add", "我的MACD", "--text", text.string()}).status, 0);
    const CliRun again = cli({"formula", "add", "我的MACD", "--text", text.string()});
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err, "hefeng-cli: 公式“我的MACD”已经存在\n");
    const CliRun shown = cli({"formula", "show", "我的MACD"});
    EXPECT_EQ(shown.out, "{金叉} DIF:EMA(C,12)-EMA(C,26);\nDEA:EMA(DIF,9);\n");
    EXPECT_EQ(cli({"formula", "list"}).out, "我的MACD\n");

    const CliRun lines = cli({"indicators", "sz", "000001", "--formula", "我的MACD", "--last", "2"});
    EXPECT_EQ(lines.status, 0) << lines.err;
    EXPECT_EQ(lines.out.substr(0, lines.out.find('\n')), "Date\tDIF\tDEA");
    EXPECT_EQ(std::count(lines.out.begin(), lines.out.end(), '\n'), 3);
    EXPECT_NE(lines.out.find("\n20230224\t"), std::string::npos);

    EXPECT_EQ(cli({"formula", "delete", "我的MACD"}).status, 0);
    const CliRun missing = cli({"formula", "show", "我的MACD"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "hefeng-cli: 没有名为“我的MACD”的公式\n");
}

TEST_F(FormulaCli, ScreenByExpressionListsAndMarks) {
    const CliRun run = cli({"screen", "sz", "--expr", "C>REF(C,1)*1.05", "--window", "250"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out.starts_with("Code\tName\tHitDates\n"));
    EXPECT_NE(run.out.find("300750\t"), std::string::npos);
    EXPECT_NE(run.err.find("stocks listed, window 250 days"), std::string::npos);
    // The result list holds the listed stocks, for the chart.
    EXPECT_GT(fs::file_size(app() / "hfcxtbl.tbl"), 0u);

    const CliRun bad = cli({"screen", "sz", "--expr", "C>MAA(C,5)"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "hefeng-cli: 第1行第3列：未知的名称“MAA”\n");
    EXPECT_EQ(cli({"screen", "sz", "--expr", "C>1", "--formula", "x"}).status, 2);
}

}  // namespace
}  // namespace hf::test
