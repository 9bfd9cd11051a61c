/*
 * Drives the command-line program against a fresh --appdir for each test and checks exit status,
 * standard output and standard error as exact text. The LedgerCli fixture initialises the
 * directory and writes three name entries before each test, and run prepends --appdir so every
 * command addresses that ledger. Tests that expect a refusal compare the ledger file hfjysjk.mdb
 * byte for byte before and after, so a refused command must leave it untouched. Refusals exit with
 * 1 and wrong argument shapes with 2.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ledger/ledger_fixture.h"
#include "ledger/refusal.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

class LedgerCli : public ::testing::Test {
protected:
    // Both markets get a 000001, so a buy of that code without --market is ambiguous.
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

// Buying 200 at 12.5 with 10 in fees costs 2510, and selling 100 at 15 less 3 brings 1497, leaving
// 8987. At a close of 15 the 100 shares held cost 1255 (12.55 each) and are worth 1500. That is a
// return of 245 / 1255 = 19.52% and a total of 8987 + 1500 = 10487.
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
    EXPECT_NE(
        a.out.find("investment\tmarket_value\treturn_percent\tcash\ttotal\n1255\t1500\t19.52\t8987.00\t10487.00\n"),
        std::string::npos)
        << a.out;
    const auto history = run({"ledger", "show", "history"}).out;
    EXPECT_NE(history.find("\t1500\t10487\t8987\n"), std::string::npos) << history;

    // Byte 1 of a PNG file is the 'P' of its fixed signature, so the chart was written as a PNG.
    const auto png = dir / "fund.png";
    EXPECT_EQ(run({"ledger", "chart", "--png", png.string()}).status, 0);
    const auto bytes = test::readBytes(png);
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes[1], std::byte{'P'});
}

// After a deposit of 10000, a buy of 1000 at 12.5 costs more than the balance, and the ambiguous
// 000001 goes through once --market sz names Shenzhen.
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
        {{"ledger", "buy", "600000", "100"}, "参数不对，用法：hefeng-cli [--appdir 目录] ledger buy 代码 数量 价格", 2},
        {{"ledger", "show", "nothing"}, "参数不对，用法：hefeng-cli [--appdir 目录] ledger show trades|cash", 2},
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

// The refusals of trade entry on the command line: exit 1, the same Chinese reason the screen
// shows, nothing stored.
// One spelling of zhang (账) in every word the program says: no source file holds the other
// form (帐).
TEST(LedgerWords, OneSpellingOfZhang) {
    // Skips when no source root is given. Requiring more than 100 files keeps a root that points
    // at the wrong tree from passing by finding nothing.
    const char* root = hf::test::sourceTreeRoot();
    if (!root) GTEST_SKIP() << "HEFENG_SOURCE_DIR not set";
    std::size_t files = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(std::filesystem::path(root) / "src")) {
        if (!e.is_regular_file()) continue;
        // Binary mode keeps the bytes as stored, so the search looks for the character's exact
        // byte sequence.
        std::ifstream in(e.path(), std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ++files;
        EXPECT_EQ(text.find("帐"), std::string::npos) << e.path();
    }
    EXPECT_GT(files, 100u);
}

// Every trade refusal case runs against its own prepared ledger; mode 1 is a buy and anything else
// a sell. The error must be exactly the shared refusal text, with the file unchanged.
TEST(LedgerCliRefusals, SameMessagesAsTheScreen) {
    for (const auto& c : test::tradeRefusalCases()) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        test::prepareRefusalLedger(dir.path());
        const auto before = test::readBytes(dir / "hfjysjk.mdb");
        const auto r = test::runCli({"--appdir", dir.path().string(), "ledger", c.mode == 1 ? "buy" : "sell", c.code,
                                     c.quantity, c.price, c.fees, "--date", c.date});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "hefeng-cli: " + ledger::refusalMessage(c.refusal) + "\n");
        EXPECT_EQ(test::readBytes(dir / "hfjysjk.mdb"), before);
    }
}

TEST_F(LedgerCli, FeesSettingsActionsReversalAndReports) {
    EXPECT_EQ(run({"ledger", "fee", "600000", "buy", "1000", "125.55", "--date", "20240102"}).out,
              "Commission\tStampDuty\tTransferFee\tTotal\n31.39\t0.00\t1.26\t32.65\n");
    EXPECT_EQ(run({"ledger", "fee", "600000", "sell", "1500", "60.24", "--date", "20240102"}).out,
              "Commission\tStampDuty\tTransferFee\tTotal\n22.59\t45.18\t0.90\t68.67\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "hfjysjk.mdb"));  // a read, nothing created
    EXPECT_EQ(run({"ledger", "settings"}).out, "CommissionRate\tCommissionMin\n0.025%\t5.00\n");
    EXPECT_EQ(run({"ledger", "settings", "--commission-rate", "9"}).err,
              "hefeng-cli: 佣金费率须为0到3之间的百分数，最多四位小数\n");

    EXPECT_EQ(run({"ledger", "deposit", "100000", "--date", "20240101"}).status, 0);
    // Without fees the calculator charges them: 1000 × 10 → 5.00 + 0.10.
    EXPECT_EQ(run({"ledger", "buy", "600000", "1000", "10", "--date", "20240102"}).out,
              "total\t10005.10\nbalance\t89994.90\n");
    // A bonus of 5 on 1000 shares adds 500, and a dividend of 2 on the 1500 then held pays 300, so
    // both are per 10 shares; trade numbers 2 and 3 follow the buy.
    EXPECT_EQ(run({"ledger", "bonus", "600000", "5", "--date", "20240110"}).out,
              "trade\t2\nshares\t500\ntotal\t0.00\nbalance\t89994.90\n");
    EXPECT_EQ(run({"ledger", "dividend", "600000", "2", "--date", "20240115"}).out,
              "trade\t3\nshares\t1500\ntotal\t300.00\nbalance\t90294.90\n");
    // Selling 500 at 8 less 5 in fees adds 3995 (balance 94289.90). The rights issue of 3 per 10
    // at 5 on the 1000 left buys 300 for 1500 (balance 92789.90). At a close of 7 the 1300 shares
    // are worth 9100.
    EXPECT_EQ(run({"ledger", "sell", "600000", "500", "8", "5", "--date", "20240120"}).status, 0);
    EXPECT_EQ(run({"ledger", "rights", "600000", "3", "5", "--date", "20240125"}).status, 0);
    test::addDay(dir.path(), Market::Shanghai, "600000", 20240126, 7000);
    EXPECT_EQ(run({"ledger", "show", "profit"}).out,
              "Code\tName\tShares\tInvested\tMarketValue\tFloating\tRealized\n"
              "600000\t浦发银行\t1300\t7970.07\t9100.00\t1129.93\t759.97\n"
              "Total\t\t\t7970.07\t9100.00\t1129.93\t759.97\n"
              "\nCash\tTotalAssets\n92789.90\t101889.90\n");
    // Trade 5 is the rights issue; reversing it writes trade 6, which returns the 1500, and a
    // second reversal of trade 5 is refused.
    EXPECT_EQ(run({"ledger", "reverse", "5", "--date", "20240201"}).out, "trade\t6\nbalance\t94289.90\n");
    EXPECT_EQ(run({"ledger", "reverse", "5"}).err, "hefeng-cli: 这笔交易已经冲正\n");
    const auto trades = run({"ledger", "show", "trades"}).out;
    EXPECT_NE(trades.find("6\t20240201\t冲正\t600000\t浦发银行\t300\t5\t0\t1500\t1\n"), std::string::npos) << trades;

    const auto csv = dir / "out.csv";
    EXPECT_EQ(run({"ledger", "export", "holdings", "--csv", csv.string()}).status, 0);
    const auto bytes = test::readBytes(csv);
    const std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // The export begins with the UTF-8 byte order mark and a Chinese header; after the reversal,
    // 1000 shares are held in 沪.
    EXPECT_TRUE(text.starts_with("\xEF\xBB\xBF股票代码,股票名称,市场,在手数量,成本价,投资金额")) << text;
    EXPECT_NE(text.find("600000,浦发银行,沪,1000,"), std::string::npos) << text;
    // With this history, both return figures print as dashes.
    EXPECT_EQ(run({"ledger", "show", "returns"}).out, "Period\tTWR\tXIRR\n全部\t-\t-\n近一年\t-\t-\n");
}

// A data directory that cannot be read is an error, never an empty ledger.
// A code is six digits with an optional market prefix or suffix; every ledger command refuses
// anything else rather than cut it to a stock that happens to be held.
TEST_F(LedgerCli, CodesAreWholeInEveryCommand) {
    // Each malformed code is refused with CodeNotWhole by all six commands, and the file is
    // byte-identical afterwards. The bad codes are too long, too short, carry a stray character or
    // end in an unknown suffix.
    ASSERT_EQ(run({"ledger", "deposit", "100000", "--date", "20240101"}).status, 0);
    ASSERT_EQ(run({"ledger", "buy", "600000", "1000", "10", "--date", "20240102"}).status, 0);
    const auto before = test::readBytes(dir / "hfjysjk.mdb");
    const std::string refusal = "hefeng-cli: " + ledger::refusalMessage(ledger::Refusal::CodeNotWhole) + "\n";
    for (const std::string code : {"6000000", "600000x", "60000000", "60000", "sh6000000", "600000.HK", "x600000"}) {
        for (const std::vector<std::string>& command : {std::vector<std::string>{"ledger", "bonus", code, "5"},
                                                        {"ledger", "dividend", code, "1"},
                                                        {"ledger", "rights", code, "1", "5"},
                                                        {"ledger", "buy", code, "100", "10"},
                                                        {"ledger", "sell", code, "100", "10"},
                                                        {"ledger", "fee", code, "buy", "100", "10"}}) {
            SCOPED_TRACE(command[1] + " " + code);
            const auto r = run(command);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, refusal);
        }
    }
    EXPECT_EQ(test::readBytes(dir / "hfjysjk.mdb"), before);
    // With a prefix or suffix the code names its market.
    EXPECT_EQ(run({"ledger", "bonus", "sh600000", "5", "--date", "20240105"}).status, 0);
    EXPECT_EQ(run({"ledger", "dividend", "600000.SH", "1", "--date", "20240106"}).status, 0);
    // The sz prefix names Shenzhen, where 600000 is not held.
    EXPECT_EQ(run({"ledger", "dividend", "sz600000", "1", "--date", "20240106"}).err,
              "hefeng-cli: " + ledger::refusalMessage(ledger::Refusal::NotHeld) + "\n");
    // The SH-prefixed fund code sold for 3000 × 4.158 = 12474 pays only the 5.00 minimum
    // commission, with no stamp duty or transfer fee.
    EXPECT_EQ(
        run({"ledger", "fee", "SH510300", "sell", "3000", "4.158", "--date", "20230119"}).out,
        "Commission\tStampDuty\tTransferFee\tTotal\n5.00\t0.00\t0.00\t5.00\n");  // A Beijing suffix names Beijing,
                                                                                 // where 600000 is not held; Beijing
                                                                                 // pays no transfer fee.
    EXPECT_EQ(run({"ledger", "bonus", "600000.BJ", "5", "--date", "20240107"}).err,
              "hefeng-cli: " + ledger::refusalMessage(ledger::Refusal::NotHeld) + "\n");
    // bj430047 gets the Beijing fees of the 10050-share buy: 25.13 and no transfer fee.
    EXPECT_EQ(run({"ledger", "fee", "bj430047", "buy", "10050", "10", "--date", "20240102"}).out,
              "Commission\tStampDuty\tTransferFee\tTotal\n25.13\t0.00\t0.00\t25.13\n");
}

// A ledger whose second page (the first table's rows) was overwritten: reads may still work
// up to the damage, but no writing command touches the file; each names the way out.
TEST_F(LedgerCli, DamagedPageRefusesEveryWrite) {
    // Bytes 4104 to 8191, the whole second 4096-byte page after its first 8 bytes, are overwritten
    // with a varying pattern. Each writing command then exits 1 with the damage notice and the
    // restore command. The file keeps exactly the damaged bytes.
    ASSERT_EQ(run({"ledger", "deposit", "100000", "--date", "20240101"}).status, 0);
    ASSERT_EQ(run({"ledger", "buy", "600000", "100", "10", "--date", "20240102"}).status, 0);
    auto bytes = test::readBytes(dir / "hfjysjk.mdb");
    ASSERT_GE(bytes.size(), 3 * 4096u);
    for (size_t i = 4096 + 8; i < 2 * 4096; ++i) bytes[i] = static_cast<std::byte>((i * 7919) & 0xFF);
    test::writeBytes(dir / "hfjysjk.mdb", bytes);
    for (const std::vector<std::string>& command : {std::vector<std::string>{"ledger", "deposit", "1"},
                                                    {"ledger", "withdraw", "1"},
                                                    {"ledger", "buy", "600000", "100", "10"},
                                                    {"ledger", "sell", "600000", "100", "10"},
                                                    {"ledger", "dividend", "600000", "1"},
                                                    {"ledger", "reverse", "1"},
                                                    {"ledger", "analyze"},
                                                    {"ledger", "settings", "--commission-min", "1"}}) {
        SCOPED_TRACE(command[1]);
        const auto r = run(command);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("已损坏"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("hefeng-cli restore"), std::string::npos) << r.err;
        EXPECT_EQ(test::readBytes(dir / "hfjysjk.mdb"), bytes);
    }
}

// The --appdir points at a regular file. Reads exit 1 with nothing on standard output, and chart
// creates no image.
TEST_F(LedgerCli, UnreadableDataDirectoryIsNoEmptyLedger) {
    const auto file = dir / "plain";
    test::writeBytes(file, {std::byte{'x'}});
    for (const char* what : {"trades", "profit"}) {
        const auto r = test::runCli({"--appdir", file.string(), "ledger", "show", what});
        EXPECT_EQ(r.status, 1) << what;
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_NE(r.err.find("无法读取"), std::string::npos) << r.err;
    }
    const auto chart = test::runCli({"--appdir", file.string(), "ledger", "chart", "--png", (dir / "x.png").string()});
    EXPECT_EQ(chart.status, 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "x.png"));
}

// Builds a 128-byte file with the signature text at offset 4 and zeros elsewhere; the loop copies
// its 15 characters without the terminator. A deposit is refused with a message naming the file,
// and no byte changes.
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
