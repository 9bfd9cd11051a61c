/*
 * Tests the ledger: dated fee rules, security kinds told from codes, stored fee settings, and
 * deposits, trades and corporate actions checked against hand-worked holdings and cash. It also
 * covers reversals, return figures, CSV export, read-only opening and schema migration. The
 * Account fixture adds a name-table entry for 600000 in a temporary folder before opening the
 * ledger there, so trades can find the stock's name. Its state() reads holdings rows and cash
 * straight from the tables, so expected strings are checked against stored values rather than
 * against the posting code's own results.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <span>

#include "ledger/cash_entry.h"
#include "ledger/corporate_action.h"
#include "ledger/export_folder.h"
#include "ledger/fees.h"
#include "ledger/ledger_error.h"
#include "ledger/ledger_fixture.h"
#include "ledger/ledger_reports.h"
#include "ledger/reversal.h"
#include "ledger/trade_entry.h"
#include "support/temp_dir.h"

namespace hf::ledger {
namespace {

TEST(Fees, DatedRulesWorkedExamples) {
    constexpr auto Stock = SecurityKind::Stock;
    constexpr auto Fund = SecurityKind::Fund;
    constexpr auto Bond = SecurityKind::Bond;
    const struct {
        SecurityKind kind;
        Side side;
        // priceMilli is the price in thousandths of a yuan. In the first case 1000 × 125.550 =
        // 125550 yuan; the default rate of 0.025 % gives 31.3875, shown as 31.39, and 0.001 %
        // transfer fee gives 1.2555, shown as 1.26. In the third case 100 × 10 = 1000 yuan gives
        // 0.25 commission, which is raised to the 5.00 minimum.
        std::int64_t quantity, priceMilli;
        int date;
        FeeSettings settings;
        const char* commission;
        const char* stamp;
        const char* transfer;
        const char* total;
    } cases[] = {
        {Stock, Side::Buy, 1000, 125550, 20240102, {}, "31.39", "0.00", "1.26", "32.65"},
        {Stock, Side::Sell, 1500, 60240, 20240102, {}, "22.59", "45.18", "0.90", "68.67"},
        {Stock, Side::Buy, 100, 10000, 20240102, {}, "5.00", "0.00", "0.01", "5.01"},
        // Before 2023-08-28 stamp duty on sells was 0.1 %; before 2022-04-29 the transfer fee 0.002 %.
        {Stock, Side::Sell, 1500, 60240, 20230825, {}, "22.59", "90.36", "0.90", "113.85"},
        {Stock, Side::Buy, 100, 10000, 20220428, {}, "5.00", "0.00", "0.02", "5.02"},
        // Until 2008-09-18 stamp duty was charged on buys as well.
        {Stock, Side::Buy, 1000, 10000, 20080918, {}, "5.00", "10.00", "0.20", "15.20"},
        // A minimum of 0: the rate alone.
        {Stock, Side::Buy, 100, 10000, 20240102, {250, 0}, "0.25", "0.00", "0.01", "0.26"},
        // Funds and bonds pay the commission with its minimum, neither stamp duty nor transfer fee.
        {Fund, Side::Sell, 3000, 4158, 20230119, {}, "5.00", "0.00", "0.00", "5.00"},
        {Fund, Side::Buy, 100000, 4285, 20220801, {}, "107.13", "0.00", "0.00", "107.13"},
        {Bond, Side::Sell, 1000, 125300, 20080918, {}, "31.33", "0.00", "0.00", "31.33"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        // Amounts come back in fen and fenText formats them with two decimals; total() sums the
        // three items, for example 31.39 + 0.00 + 1.26 = 32.65.
        const FeeItems f = computeFees(c.settings, c.kind, c.side, c.quantity, c.priceMilli, c.date);
        EXPECT_EQ(fenText(f.commission), c.commission);
        EXPECT_EQ(fenText(f.stampDuty), c.stamp);
        EXPECT_EQ(fenText(f.transferFee), c.transfer);
        EXPECT_EQ(fenText(f.total()), c.total);
    }
}

TEST(Fees, KindIsToldFromTheCode) {
    const struct {
        int market;
        const char* code;
        SecurityKind kind;
    } cases[] = {
        {1, "600030", SecurityKind::Stock}, {1, "688981", SecurityKind::Stock}, {1, "900901", SecurityKind::Stock},
        {1, "510300", SecurityKind::Fund},  {1, "588000", SecurityKind::Fund},  {1, "501018", SecurityKind::Fund},
        {1, "113050", SecurityKind::Bond},  {1, "019547", SecurityKind::Bond},  {1, "204001", SecurityKind::Bond},
        {2, "000725", SecurityKind::Stock}, {2, "300750", SecurityKind::Stock}, {2, "200011", SecurityKind::Stock},
        {2, "159915", SecurityKind::Fund},  {2, "161725", SecurityKind::Fund},  {2, "184801", SecurityKind::Fund},
        {2, "123001", SecurityKind::Bond},  {2, "128013", SecurityKind::Bond},  {0, "510300", SecurityKind::Fund},
        {0, "159915", SecurityKind::Fund},  {0, "127045", SecurityKind::Bond},  {0, "000001", SecurityKind::Stock},
    };
    // The stored market numbers are mapped first. Market 0 is still told apart by code alone, for
    // example 510300 as a fund and 127045 as a bond.
    for (const auto& c : cases)
        EXPECT_EQ(securityKind(marketOfStored(c.market), c.code), c.kind) << c.market << " " << c.code;
}

TEST(Fees, SettingsAreStoredCheckedAndUsed) {
    test::TempDir dir;
    auto db = std::move(*LedgerDb::open(dir.path()));
    // The defaults are a rate of 250, shown as percentText "0.0250", meaning 0.025 %, and a
    // minimum of 500 fen, the 5.00 seen in the fee cases.
    EXPECT_EQ(*loadFeeSettings(*db), (FeeSettings{250, 500}));
    // The rate is given as percent text with four decimals, so "0.0187" is stored as 187; a
    // minimum of "0" removes the floor.
    ASSERT_TRUE(saveFeeSettings(*db, std::string("0.0187"), std::string("0")).ok());
    EXPECT_EQ(*loadFeeSettings(*db), (FeeSettings{187, 0}));
    // A rate of 5 % and a minimum with three decimals are each refused, and the next load shows
    // that neither refusal changed the stored settings.
    EXPECT_EQ(refusalOf(saveFeeSettings(*db, std::string("5"), std::nullopt).error()), Refusal::CommissionRateInvalid);
    EXPECT_EQ(refusalOf(saveFeeSettings(*db, std::nullopt, std::string("1.234")).error()),
              Refusal::CommissionMinInvalid);
    EXPECT_EQ(*loadFeeSettings(*db), (FeeSettings{187, 0}));
    EXPECT_EQ(percentText(187), "0.0187");
}

class Account : public ::testing::Test {
protected:
    void SetUp() override {
        test::addName(dir.path(), Market::Shanghai, "600000", "浦发银行");
        db = std::move(*LedgerDb::open(dir.path()));
    }
    // code|shares|cost|invested of each holding, and the balance
    std::string state() {
        std::string out;
        // The columns are code, shares, cost price and invested amount of each holding in gpclb;
        // cash is the first jy_ye value of jyzjb.
        for (const auto& r : test::tableRows(*db, "gpclb")) out += r[0] + "|" + r[2] + "|" + r[3] + "|" + r[4] + " ";
        return out + "cash " + test::columnOf(*db, "jyzjb", "jy_ye").at(0);
    }
    test::TempDir dir;
    std::unique_ptr<LedgerDb> db;
};

// A year with a buy, a 10转5, a 2-yuan dividend per 10, a partial sale and a rights issue,
// worked out by hand; then reversals put every table back.
TEST_F(Account, CorporateActionsProfitAndReversal) {
    ASSERT_TRUE(deposit(*db, {"20240101", "100000"}).ok());
    ASSERT_TRUE(enterTrade(*db, dir.path(), {Side::Buy, "20240102", "600000", std::nullopt, "1000", "10", "5"}).ok());
    // A buy of 1000 at 10 with a 5 fee invests 10005, giving a cost of 10.005, shown as 10.01;
    // cash is 100000 − 10005 = 89995.
    EXPECT_EQ(state(), "600000|1000|10.01|10005 cash 89995");
    const auto bonus = enterCorporateAction(*db, {ActionKind::Bonus, "20240110", "600000", std::nullopt, "5", ""});
    ASSERT_TRUE(bonus.ok()) << messageOf(bonus);
    // A bonus of 5 per 10 shares turns 1000 into 1500 at the same invested amount, so the cost is
    // 10005 / 1500 = 6.67.
    EXPECT_EQ(state(), "600000|1500|6.67|10005 cash 89995");
    ASSERT_TRUE(enterCorporateAction(*db, {ActionKind::Dividend, "20240115", "600000", std::nullopt, "2", ""}).ok());
    // A dividend of 2 per 10 on 1500 shares pays 300 in cash and lowers the invested amount to
    // 9705, giving a cost of 6.47.
    EXPECT_EQ(state(), "600000|1500|6.47|9705 cash 90295");
    const auto sale = enterTrade(*db, dir.path(), {Side::Sell, "20240120", "600000", std::nullopt, "500", "8", "5"});
    ASSERT_TRUE(sale.ok());
    EXPECT_EQ(sale->realized, 760);  // 3995 − (9705 − 1000 × 6.47)
    // The sale brings 500 × 8 − 5 = 3995, and the 1000 shares kept carry 1000 × 6.47 = 6470 of the
    // invested amount.
    EXPECT_EQ(state(), "600000|1000|6.47|6470 cash 94290");
    ASSERT_TRUE(enterCorporateAction(*db, {ActionKind::Rights, "20240125", "600000", std::nullopt, "3", "5"}).ok());
    // Rights of 3 per 10 at 5 add 300 shares for 1500 in cash: 1300 shares, 7970 invested, a cost
    // of 7970 / 1300 = 6.13, and cash of 92790.
    EXPECT_EQ(state(), "600000|1300|6.13|7970 cash 92790");
    EXPECT_EQ(test::columnOf(*db, "jygpb", "jy_type"),
              (std::vector<std::string>{"买入", "送转", "现金分红", "卖出", "配股"}));

    // The close 7000 is in thousandths, so 1300 × 7 = 9100 market value; floating profit is 9100 −
    // 7970 = 1130, and total assets are 92790 + 9100.
    test::addDay(dir.path(), Market::Shanghai, "600000", 20240126, 7000);
    auto report = profitReport(*db, dir.path());
    ASSERT_TRUE(report.ok());
    ASSERT_EQ(report->holdings.size(), 1u);
    EXPECT_EQ(report->holdings[0].marketValue, 9100);
    EXPECT_EQ(report->holdings[0].floating, 1130);
    EXPECT_EQ(report->realized, 760);
    EXPECT_EQ(report->totalAssets(), 101890);

    // Reversing the rights issue, then the sale: holdings, cash and realized profit go back.
    ASSERT_TRUE(reverseTrade(*db, 5, "20240201").ok());
    EXPECT_EQ(state(), "600000|1000|6.47|6470 cash 94290");
    EXPECT_EQ(refusalOf(reverseTrade(*db, 5, "20240201").error()), Refusal::AlreadyReversed);
    EXPECT_EQ(refusalOf(reverseTrade(*db, 6, "20240201").error()), Refusal::ReversalOfReversal);
    EXPECT_EQ(refusalOf(reverseTrade(*db, 99, "20240201").error()), Refusal::TradeNotFound);
    // Reversing the sale as well restores the state after the dividend, and the realized profit of
    // 760 disappears.
    ASSERT_TRUE(reverseTrade(*db, 4, "20240201").ok());
    EXPECT_EQ(state(), "600000|1500|6.47|9705 cash 90295");
    EXPECT_EQ(profitReport(*db, dir.path())->realized, 0);
    EXPECT_EQ(test::columnOf(*db, "jygpb", "jy_type").back(), "冲正");

    auto cash = reconcileCash(*db);
    ASSERT_TRUE(cash.ok());
    EXPECT_TRUE(cash->balanced()) << reconciliationText(*cash);
    // After both reversals the trade flows are the buy's −10005 plus the dividend's 300.
    EXPECT_EQ(cash->tradeFlows, -9705);
}

TEST_F(Account, CorporateActionRefusals) {
    ASSERT_TRUE(deposit(*db, {"20240101", "1000"}).ok());
    EXPECT_EQ(
        refusalOf(enterCorporateAction(*db, {ActionKind::Bonus, "20240110", "600000", std::nullopt, "5", ""}).error()),
        Refusal::NotHeld);
    ASSERT_TRUE(enterTrade(*db, dir.path(), {Side::Buy, "20240102", "600000", std::nullopt, "100", "5", "5"}).ok());
    EXPECT_EQ(
        refusalOf(enterCorporateAction(*db, {ActionKind::Bonus, "20240110", "600000", std::nullopt, "x", ""}).error()),
        Refusal::RatioInvalid);
    EXPECT_EQ(
        refusalOf(
            enterCorporateAction(*db, {ActionKind::Bonus, "20240110", "600000", std::nullopt, "0.05", ""}).error()),
        Refusal::NoSharesFromRatio);
    EXPECT_EQ(
        refusalOf(
            enterCorporateAction(*db, {ActionKind::Rights, "20240110", "600000", std::nullopt, "10", "100"}).error()),
        Refusal::RightsNotEnoughCash);
    EXPECT_EQ(refusalMessage(Refusal::RightsNotEnoughCash), "资金不足，无法配股");
}

TEST(Returns, HandComputedFlows) {
    // 1000 grows to 2200 with 1000 put in on 1 July, then to 2420: (1200/1000) × (2420/2200) − 1.
    const std::vector<DatedValue> values = {{20230101, 1000}, {20230701, 2200}, {20240101, 2420}};
    const std::vector<DatedFlow> in = {{20230701, 1000}};
    // The first period grows 1000 to 2200 − 1000 = 1200, and the second grows 2200 to 2420: 1.2 ×
    // 1.1 − 1 = 0.32.
    EXPECT_NEAR(*timeWeightedReturn(values, in), 0.32, 1e-12);
    const auto x = xirr({{20230101, -1000}, {20230701, -1000}, {20240101, 2420}});
    ASSERT_TRUE(x.has_value());
    EXPECT_NEAR(*x, 0.285175, 1e-6);
    // A single flow or a single value gives no period to measure, so both calls return no value
    // instead of a number.
    EXPECT_FALSE(xirr({{20230101, -1000}}).has_value());
    EXPECT_FALSE(timeWeightedReturn({{20230101, 1000}}, {}).has_value());
}

TEST_F(Account, CsvExportReadsBack) {
    ASSERT_TRUE(deposit(*db, {"20240101", "10000"}).ok());
    ASSERT_TRUE(enterTrade(*db, dir.path(), {Side::Buy, "20240102", "600000", std::nullopt, "100", "12.5", "5"}).ok());
    const auto file = dir / "trades.csv";
    ASSERT_TRUE(exportTable(*db, ExportKind::Trades, file).ok());
    const auto bytes = test::readBytes(file);
    const std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // The export starts with the UTF-8 byte order mark and ends each line with CR LF. The amount
    // 1255.00 is 100 × 12.5 plus the 5 fee.
    EXPECT_EQ(
        text,
        "\xEF\xBB\xBF序号,交易日期,交易类型,股票代码,股票名称,市场,交易数量,交易单价,交易费用,交易金额,已实现盈亏\r\n"
        "1,20240102,买入,600000,浦发银行,沪,100,12.50,5.00,1255.00,0.00\r\n");
    ASSERT_TRUE(exportTable(*db, ExportKind::Cash, file).ok());
    const auto cash = test::readBytes(file);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(cash.data()), cash.size()),
              "\xEF\xBB\xBF存取日期,存取类型,金额,余额\r\n20240101,存,10000.00,10000.00\r\n");
}

// The period returns as the analysis screen states them: two decimals and %, "-" where a
// return cannot be computed.
TEST(ReturnsText, TwoDecimalsWithPercentOrADash) {
    const struct {
        std::optional<double> twr, xirr;
        const char* text;
    } cases[] = {{0.0123, -0.5, "时间加权 1.23%，资金加权 -50.00%"},
                 {std::nullopt, 0.0, "时间加权 -，资金加权 0.00%"},
                 {1.0, std::nullopt, "时间加权 100.00%，资金加权 -"}};
    for (const auto& c : cases) EXPECT_EQ(returnsText({"全部", c.twr, c.xirr}), c.text);
}

// The four tables go into one folder under their own names, each as its CSV text reads; a
// folder that cannot take them stops the export with an error naming the file.
TEST_F(Account, AllFourTablesIntoOneFolder) {
    ASSERT_TRUE(deposit(*db, {"20240101", "10000"}).ok());
    ASSERT_TRUE(enterTrade(*db, dir.path(), {Side::Buy, "20240102", "600000", std::nullopt, "100", "12.5", "5"}).ok());
    const auto folder = dir / "out";
    std::filesystem::create_directory(folder);
    const auto done = exportAllTables(*db, folder);
    ASSERT_TRUE(done.ok()) << done.error().message();
    EXPECT_EQ(*done, "已导出交易记录、资金存取、股票账户和资金走势四个表格到 " + folder.string());
    // Each table is compared with csvText for the same kind, so the files must match the
    // single-export text byte for byte.
    const std::pair<ExportKind, const char*> files[] = {{ExportKind::Trades, "交易记录.csv"},
                                                        {ExportKind::Cash, "资金存取.csv"},
                                                        {ExportKind::Holdings, "股票账户.csv"},
                                                        {ExportKind::History, "资金走势.csv"}};
    for (const auto& [kind, name] : files) {
        const auto text = csvText(*db, kind);
        ASSERT_TRUE(text.ok());
        const auto bytes = test::readBytes(folder / name);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()), *text) << name;
    }
    // An existing file given as the folder stops the export, and the message names the first file
    // it tried to write.
    const auto refused = exportAllTables(*db, folder / "交易记录.csv");
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().message().find("交易记录.csv"), std::string::npos) << refused.error().message();
}

// The holdings and the fund history as exported, byte for byte: the titles, the order and the
// format of every cell (prices, rates and counts as the posting stored them).
TEST_F(Account, CsvExportOfHoldingsAndHistory) {
    ASSERT_TRUE(deposit(*db, {"20240101", "10000"}).ok());
    ASSERT_TRUE(enterTrade(*db, dir.path(), {Side::Buy, "20240102", "600000", std::nullopt, "100", "12.5", "5"}).ok());
    // A history row is inserted directly, outside any posting, to check how its unrounded values
    // are formatted.
    ASSERT_TRUE(
        db->execute("INSERT INTO hfzjfx (zjdate, gpj, zzj, zj) VALUES ('20240105', 1000, 11000.5, 10000.5)", {}).ok());
    auto holdings = csvText(*db, ExportKind::Holdings);
    ASSERT_TRUE(holdings.ok());
    // The cost 12.55 is 1255 / 100 shares; the close and market value are 0.00 because no day file
    // holds a price for the stock.
    EXPECT_EQ(
        *holdings,
        "\xEF\xBB\xBF股票代码,股票名称,市场,在手数量,成本价,投资金额,收盘价,市值,止损价,获利率,预警价位,零成本股数\r\n"
        "600000,浦发银行,沪,100,12.55,1255.00,0.00,0.00,12.50,0.00%,0,0\r\n");
    auto history = csvText(*db, ExportKind::History);
    ASSERT_TRUE(history.ok());
    EXPECT_EQ(*history, "\xEF\xBB\xBF日期,股票市值,总资金,账户现金\r\n20240105,1000.00,11000.50,10000.50\r\n");
}

// Each export's titles are the titles of its columns in the one column table, in the export's
// order: a column's title, format or place changes the export only through that table.
TEST(ColumnTables, ExportTitlesComeFromTheColumnTables) {
    namespace s = schema;
    const struct {
        ExportKind kind;
        std::span<const ColumnInfo> table;
        std::span<const char* const> exported;
        bool trades;
    } cases[] = {
        {ExportKind::Trades, s::trades::kColumns, s::trades::kExportColumns, true},
        {ExportKind::Cash, s::movements::kColumns, s::movements::kExportColumns, false},
        {ExportKind::Holdings, s::holdings::kColumns, s::holdings::kExportColumns, false},
        {ExportKind::History, s::history::kColumns, s::history::kExportColumns, false},
    };
    test::TempDir dir;
    auto db = std::move(*LedgerDb::open(dir.path()));
    for (const auto& c : cases) {
        std::vector<std::string> titles;
        // The trades export frames the table's titles with a leading sequence number and a
        // trailing realized profit; neither is looked up in the column table.
        if (c.trades) titles.emplace_back("序号");
        for (const char* name : c.exported) {
            const ColumnInfo* column = findColumn(c.table, name);
            ASSERT_NE(column, nullptr) << name;
            ASSERT_NE(column->title, nullptr) << name;
            titles.emplace_back(column->title);
        }
        if (c.trades) titles.emplace_back("已实现盈亏");
        EXPECT_EQ(exportTitles(c.kind), titles);
        std::string header = "\xEF\xBB\xBF";
        for (size_t i = 0; i < titles.size(); ++i) header += (i ? "," : "") + titles[i];
        // On a new, empty ledger each export is its header line alone.
        EXPECT_EQ(*csvText(*db, c.kind), header + "\r\n");
    }
}

TEST(LedgerReadOnly, ReadsNeverCreateOrAlterAFile) {
    test::TempDir dir;
    // A missing file reads as an empty ledger and stays missing.
    auto missing = LedgerDb::openReadOnly(dir.path());
    ASSERT_TRUE(missing.ok());
    EXPECT_TRUE(test::tableRows(**missing, "jygpb").empty());
    // Opening read-only must not create the file; this check catches a read that does.
    EXPECT_FALSE(std::filesystem::exists(dir / "hfjysjk.mdb"));
    // A 0-byte file stays 0 bytes.
    test::writeBytes(dir / "hfjysjk.mdb", {});
    ASSERT_TRUE(LedgerDb::openReadOnly(dir.path()).ok());
    EXPECT_EQ(std::filesystem::file_size(dir / "hfjysjk.mdb"), 0u);
    // Another program's SQLite file of that name is refused by reads and writes alike, unchanged.
    std::filesystem::remove(dir / "hfjysjk.mdb");
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "hfjysjk.mdb").c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "CREATE TABLE notes (t TEXT)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
    const auto before = test::readBytes(dir / "hfjysjk.mdb");
    EXPECT_FALSE(LedgerDb::openReadOnly(dir.path()).ok());
    auto writable = LedgerDb::open(dir.path());
    ASSERT_FALSE(writable.ok());
    // The refusal of a foreign SQLite file is told apart by its message, and the bytes compared
    // next show that neither open wrote to it.
    EXPECT_NE(errorText(writable.error()).find("其他程序"), std::string::npos);
    EXPECT_EQ(test::readBytes(dir / "hfjysjk.mdb"), before);
}

TEST(LedgerSchema, VersionIsKeptAndOlderLedgersMigrate) {
    test::TempDir dir;
    {
        // A ledger of the five tables only, as earlier versions made it.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open((dir / "hfjysjk.mdb").c_str(), &raw), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(raw,
                               "CREATE TABLE jyzjb (jy_ye DOUBLE, jy_date VARCHAR(8));"
                               "INSERT INTO jyzjb VALUES (500, '20240101')",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(raw);
    }
    auto db = std::move(*LedgerDb::open(dir.path()));
    auto version = db->query("SELECT 0, user_version FROM pragma_user_version", {});
    ASSERT_TRUE(version.ok());
    EXPECT_EQ(numberOf((*version)[0].values[0]), 2);
    EXPECT_TRUE(db->hasTable("hfjysz"));
    EXPECT_TRUE(db->hasTable("hfjymx"));
    EXPECT_EQ(test::columnOf(*db, "jyzjb", "jy_ye"), std::vector<std::string>{"500"});
}

}  // namespace
}  // namespace hf::ledger
