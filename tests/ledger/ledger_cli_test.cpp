#include <gtest/gtest.h>

#include "ledger/ledger_fixture.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

class LedgerCli : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(run({"init"}).status, 0);
        test::addName(dir.path(), Market::Shanghai, "600000", "浦发银行");
        test::addName(dir.path(), Market::Shanghai, "000001", "上证指数");
        test::addName(dir.path(), Market::Shenzhen, "000001", "平安银行");
    }
    test::CliRun run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--appdir", dir.path().string()});
        return test::runCli(args);
    }
    test::TempDir dir;
};

TEST_F(LedgerCli, DepositBuySellAnalyzeShow) {
    EXPECT_EQ(run({"ledger", "deposit", "10000", "--date", "20240101"}).out, "balance\t10000.00\n");
    auto buy = run({"ledger", "buy", "600000", "200", "12.5", "10", "--date", "20240102"});
    EXPECT_EQ(buy.status, 0) << buy.err;
    EXPECT_EQ(buy.out, "total\t2510.00\nbalance\t7490.00\n");
    EXPECT_EQ(run({"ledger", "sell", "600000", "100", "15", "3", "--date", "20240103"}).out,
              "total\t1497.00\nbalance\t8987.00\n");
    EXPECT_EQ(run({"ledger", "show", "trades"}).out,
              "No\tjy_date\tjy_type\tgp_nom\tgp_name\tjy_sl\tjy_dj\tjy_fy\tjy_ze\tjy_sq\n"
              "1\t20240102\t买入\t600000\t浦发银行\t200\t12.5\t10\t2510\t1\n"
              "2\t20240103\t卖出\t600000\t浦发银行\t100\t15\t3\t1497\t1\n");
    EXPECT_EQ(run({"ledger", "show", "cash"}).out, "zj_date\tzj_type\tzj_je\tzj_ye\n20240101\t存\t10000\t10000\n");

    test::addDay(dir.path(), Market::Shanghai, "600000", 20240108, 15000);
    const auto a = run({"ledger", "analyze"});
    EXPECT_EQ(a.status, 0) << a.err;
    EXPECT_NE(a.out.find("600000\t浦发银行\t100\t12.55\t1255\t15\t1500\t"), std::string::npos) << a.out;
    EXPECT_NE(a.out.find("investment\tmarket_value\treturn_percent\tcash\ttotal\n1255\t1500\t19.52\t8987.00\t10487.00\n"),
              std::string::npos)
        << a.out;
    const auto history = run({"ledger", "show", "history"}).out;
    EXPECT_NE(history.find("\t1500\t10487\t8987\n"), std::string::npos) << history;

    const auto png = dir / "fund.png";
    EXPECT_EQ(run({"ledger", "chart", "--png", png.string()}).status, 0);
    const auto bytes = test::readBytes(png);
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes[1], std::byte{'P'});
}

TEST_F(LedgerCli, RefusalsAreErrors) {
    const struct {
        std::vector<std::string> args;
        const char* message;
        int status;
    } cases[] = {
        {{"ledger", "buy", "600000", "100", "12.5", "5"}, "请先存入资金", 1},
        {{"ledger", "withdraw", "5"}, "取出金额过多", 1},
        {{"ledger", "deposit", "abc"}, "金额错误", 1},
        {{"ledger", "buy", "000001", "100", "12.5", "5"}, "沪深两市", 1},
        {{"ledger", "buy", "999999", "100", "12.5", "5"}, "没有找到相应的股票", 1},
        {{"ledger", "buy", "600000", "x", "12.5", "5"}, "请用数字表示交易数量", 1},
        {{"ledger", "buy", "600000", "100"}, "CODE", 2},
        {{"ledger", "show", "nothing"}, "show", 2},
    };
    for (const auto& c : cases) {
        const auto r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[1];
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_EQ(run({"ledger", "deposit", "10000"}).status, 0);
    EXPECT_EQ(run({"ledger", "buy", "600000", "1000", "12.5", "5"}).err, "hefeng-cli: 资金不足，无法买入\n");
    EXPECT_EQ(run({"ledger", "buy", "000001", "100", "10", "0", "--market", "sz"}).status, 0);
    EXPECT_NE(run({"ledger", "show", "holdings"}).out.find("000001\t平安银行\t100\t10\t1000\t"), std::string::npos);
}

TEST_F(LedgerCli, JetLedgerIsLeftAlone) {
    std::vector<std::byte> jet(128, std::byte{0});
    const char sig[] = "Standard ACE DB";
    for (int i = 0; i < 15; ++i) jet[static_cast<size_t>(4 + i)] = static_cast<std::byte>(sig[i]);
    test::writeBytes(dir / "hfjysjk.mdb", jet);
    const auto r = run({"ledger", "deposit", "5"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("hfjysjk.mdb"), std::string::npos);
    EXPECT_EQ(test::readBytes(dir / "hfjysjk.mdb"), jet);
}

}  // namespace
}  // namespace hf
