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

// A formula that reads later days is refused before anything is read or marked; the same
// formula draws on a chart (indicators prints its lines).
TEST_F(FormulaCli, ScreenRefusesAFormulaThatReadsLaterDays) {
    const auto listBefore = fs::exists(app() / "hfcxtbl.tbl");
    const CliRun run = cli({"screen", "sz", "--expr", "REFX(C,5)>C*1.1", "--window", "250"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "hefeng-cli: 公式用到了未来数据的函数REFX，选股、信号和回测不能用（会让结果失真）\n");
    EXPECT_EQ(fs::exists(app() / "hfcxtbl.tbl"), listBefore);
    const fs::path text = m_dir / "zig.txt";
    std::ofstream(text) << "Z:ZIG(3,10);\nF:REFX(C,1);\n";
    ASSERT_EQ(cli({"formula", "add", "之字", "--text", text.string()}).status, 0);
    const CliRun lines = cli({"indicators", "sz", "000001", "--formula", "之字", "--last", "3"});
    EXPECT_EQ(lines.status, 0) << lines.err;
}

TEST_F(FormulaCli, BacktestPrintsItsTableAndWritesOneCsvRowPerSignal) {
    const fs::path csv = m_dir / "signals.csv";
    const CliRun run = cli({"backtest", "all", "--expr", "C>REF(C,1)*1.05", "--from", "20220101", "--to", "20231231",
                            "--hold", "1,5", "--csv", csv.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out.starts_with("持有天数\t信号数\t信号平均%\t信号中位%\t信号胜率%\t市场样本数\t市场平均%"));
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 3);
    EXPECT_NE(run.out.find("\n5\t"), std::string::npos);
    std::ifstream in(csv, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_TRUE(text.starts_with("\xEF\xBB\xBF日期,市场,代码,名称,持有1日收益%,持有5日收益%\r\n"));
    // As many rows as signals (the count the table's first row starts with).
    const std::string first = run.out.substr(run.out.find('\n') + 1);
    const std::string signals = first.substr(first.find('\t') + 1, first.find('\t', 2) - first.find('\t') - 1);
    EXPECT_EQ(std::to_string(std::count(text.begin(), text.end(), '\n') - 1), signals);
    EXPECT_NE(text.find(",深,=\"300750\","), std::string::npos);

    // The curves picture: a PNG the size of the screen's surface (11520 × 3840 twips).
    const fs::path png = m_dir / "curves.png";
    ASSERT_EQ(cli({"backtest", "sz", "--expr", "C>O", "--from", "20230101", "--to", "20231231", "--png", png.string()})
                  .status,
              0);
    std::ifstream picture(png, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(picture)), {});
    ASSERT_GT(bytes.size(), 24u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    const auto be32 = [&](std::size_t at) {
        return (static_cast<unsigned char>(bytes[at]) << 24) | (static_cast<unsigned char>(bytes[at + 1]) << 16) |
               (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
    };
    EXPECT_EQ(be32(16), 768u);
    EXPECT_EQ(be32(20), 256u);
}

TEST_F(FormulaCli, BacktestRefusalsAreOneSentence) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const std::vector<std::string> range = {"--from", "20230101", "--to", "20231231"};
    auto with = [&](std::vector<std::string> a) {
        a.insert(a.end(), range.begin(), range.end());
        return a;
    };
    const Case cases[] = {
        {with({"backtest", "sz", "--formula", "无此公式"}), 1, "hefeng-cli: 没有名为“无此公式”的公式\n"},
        {with({"backtest", "sz", "--expr", "CROSS(C,MA(C))"}), 1, "hefeng-cli: 第1行第9列：MA需要2个参数\n"},
        {with({"backtest", "sz", "--expr", "C>1", "--hold", "5,0"}), 1, "hefeng-cli: 持有天数应在1到250之间，现为0\n"},
        {{"backtest", "sz", "--expr", "C>1", "--from", "2023-01-01", "--to", "20231231"},
         1,
         "hefeng-cli: 日期“2023-01-01”不是有效的日期，应为YYYYMMDD\n"},
        {{"backtest", "sz", "--expr", "C>1", "--from", "20231231", "--to", "20230101"},
         1,
         "hefeng-cli: 结束日期20230101早于开始日期20231231\n"},
        {with({"backtest", "sz", "--expr", "CROSS(C,ZIG(3,5))"}), 1,
         "hefeng-cli: 公式用到了未来数据的函数ZIG，选股、信号和回测不能用（会让结果失真）\n"},
        {with({"backtest", "bj", "--expr", "C>1"}), 2, ""},
        {with({"backtest", "sz"}), 2, ""},
        {{"backtest", "sz", "--expr", "C>1"}, 2, ""},
    };
    for (const Case& c : cases) {
        const CliRun run = cli(c.args);
        EXPECT_EQ(run.status, c.status) << c.args[2] << ' ' << run.err;
        if (!c.err.empty()) {
            EXPECT_EQ(run.err, c.err);
        }
    }
}

}  // namespace
}  // namespace hf::test
