/*
 * Exercises the holdings analysis, the fund chart drawn from its daily rows, and then the
 * stock-name lookup. Each test opens a ledger in a fresh temporary directory, inserts holding rows
 * through addHolding and writes daily close records with test::addDay. It then runs the analysis
 * through analyse and reads the stored holding back as text through holdingRow, so expectations
 * compare the formatted strings the table holds. Closes are given in thousandths: 12500 is read
 * back as a price of 12.5. The chart tests insert hfzjfx rows with zjdate, gpj, zzj and zj as the
 * date, stock value, total and cash.
 */
#include <gtest/gtest.h>

#include <map>

#include "base/numbers.h"
#include "ledger/cash_entry.h"
#include "ledger/ledger.h"
#include "ledger/ledger_fixture.h"
#include "ledger/ledger_rows.h"
#include "support/temp_dir.h"

namespace hf::ledger {
namespace {

// One row of the holdings table as addHolding writes it; market is stored as a double in gp_sqh,
// and an empty date leaves gp_date blank for the analysis to fill.
struct Holding {
    std::string code;
    double shares, cost, invested, stopLoss;
    std::string date;
    int market;
};

// Inserts the holding under a fixed name; ASSERT_TRUE inside a void helper only returns from this
// helper, so a failed insert marks the test failed while the caller keeps running.
void addHolding(LedgerDb& db, const Holding& h) {
    ASSERT_TRUE(insertRow(db, holdingsTable(),
                          {{"gp_bh", h.code},
                           {"gp_mc", std::string("测试股票")},
                           {"gp_zmsl", h.shares},
                           {"gp_pjjg", h.cost},
                           {"gp_cbze", h.invested},
                           {"gp_jxjg", h.stopLoss},
                           {"gp_date", h.date},
                           {"gp_sqh", static_cast<double>(h.market)}}));
}

// Row id of the first holding readHoldings returns; each caller has just inserted a holding, so
// the list is not empty.
std::int64_t firstHoldingRowid(LedgerDb& db) { return readHoldings(db)->front().rowid; }

// Runs the analysis for the given today. A failure is reported with its message and yields a
// default AnalysisResult, so later expectations fail on its figures instead of the test stopping.
AnalysisResult analyse(LedgerDb& db, const std::filesystem::path& dir, const std::string& today = "20240110") {
    auto r = runAnalysis(db, dir, today);
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().message());
    return r.ok() ? *r : AnalysisResult{};
}

// Reads every holdings row and maps each column name to that column's text in the row at index, in
// table order; rows.at throws if index is past the last row.
std::map<std::string, std::string> holdingRow(LedgerDb& db, int index = 0) {
    const auto rows = *readTableRows(db, holdingsTable());
    std::map<std::string, std::string> out;
    const auto& columns = holdingsTable().columns;
    for (size_t i = 0; i < columns.size(); ++i)
        out[columns[i].name] = textOf(rows.at(static_cast<size_t>(index)).values[i]);
    return out;
}

TEST(HoldingsAnalysis, ValuesAHoldingAtTheNewestClose) {
    const struct {
        int close;
        const char* cpj;
        const char* sjj;
        const char* hljg;
        const char* cbps;
        const char* lcbs;
    } cases[] = {{12500, "12.5", "12500", "0.25", "800", "200"}, {9000, "9", "9000", "-0.1", "7", "3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.close);
        test::TempDir dir;
        auto db = std::move(*LedgerDb::open(dir.path()));
        addHolding(*db, {"600000", 1000, 10, 10000, 9, "20240102", 1});
        // previous figures that a close below the cost keeps
        ASSERT_TRUE(updateRow(*db, holdingsTable(), firstHoldingRowid(*db), {{"gp_cbps", 7.0}, {"gp_lcbs", 3.0}}));
        test::addDay(dir.path(), Market::Shanghai, "600000", 20240105, 11000);
        test::addDay(dir.path(), Market::Shanghai, "600000", 20240108, c.close);
        const auto r = analyse(*db, dir.path());
        const auto row = holdingRow(*db);
        EXPECT_EQ(row.at("gp_cpj"), c.cpj);
        EXPECT_EQ(row.at("gp_sjj"), c.sjj);
        EXPECT_EQ(row.at("gp_hljg"), c.hljg);
        EXPECT_EQ(row.at("gp_cbps"), c.cbps);
        EXPECT_EQ(row.at("gp_lcbs"), c.lcbs);
        // Investment is the stored cost total and does not move with the close; the market value
        // equals the close because 1000 shares × close / 1000.
        EXPECT_EQ(r.investment, 10000);
        EXPECT_EQ(r.marketValue, c.close);
    }
}

// The warning figures fit stop-loss / cost × close: 9 / 10 × 12 = 10.8, and after the stop-loss
// drops to 8, 0.8 × 14 = 11.2. The stored value and its date change only when the new figure is
// higher.
TEST(HoldingsAnalysis, WarningPriceTrailsUpwardOnly) {
    test::TempDir dir;
    auto db = std::move(*LedgerDb::open(dir.path()));
    addHolding(*db, {"600000", 1000, 10, 10000, 9, "20240102", 1});
    test::addDay(dir.path(), Market::Shanghai, "600000", 20240108, 12000);
    analyse(*db, dir.path());
    EXPECT_EQ(holdingRow(*db).at("gp_gjj"), "10.8");
    // The date moves from 20240102 to the day of the close that raised the price.
    EXPECT_EQ(holdingRow(*db).at("gp_date"), "20240108");
    analyse(*db, dir.path());  // same data: stays
    EXPECT_EQ(holdingRow(*db).at("gp_gjj"), "10.8");

    // Lowering the stop-loss does not lower the stored warning price.
    ASSERT_TRUE(storeStopLoss(*db, firstHoldingRowid(*db), "8"));
    test::addDay(dir.path(), Market::Shanghai, "600000", 20240109, 12500);
    analyse(*db, dir.path());
    EXPECT_EQ(holdingRow(*db).at("gp_gjj"), "10.8");  // 0.8 × 12.5 = 10 is not above 10.80
    test::addDay(dir.path(), Market::Shanghai, "600000", 20240110, 14000);
    analyse(*db, dir.path());
    // 11.2 is above 10.8, so both the price and the date move to 20240110.
    EXPECT_EQ(holdingRow(*db).at("gp_gjj"), "11.2");
    EXPECT_EQ(holdingRow(*db).at("gp_date"), "20240110");
}

// With no date and a close below cost, the warning price is still set (9.5 / 10 × 9 = 8.55) and
// dated from the day record.
TEST(HoldingsAnalysis, UnsetDateTakesTheDayRecord) {
    test::TempDir dir;
    auto db = std::move(*LedgerDb::open(dir.path()));
    addHolding(*db, {"000001", 100, 10, 1000, 9.5, "", 2});
    test::addDay(dir.path(), Market::Shenzhen, "000001", 20240108, 9000);
    analyse(*db, dir.path());
    EXPECT_EQ(holdingRow(*db).at("gp_gjj"), "8.55");
    EXPECT_EQ(holdingRow(*db).at("gp_date"), "20240108");
}

// Only the Shanghai holding with a close is valued: 1000 × 25 = 25000 against 20000 invested gives
// a ratio of 1.25, shown as 25.00 percent. The three skipped holdings add nothing to investment,
// and each gets 0 as its price.
TEST(HoldingsAnalysis, SkippedHoldingsAndTotals) {
    test::TempDir dir;
    auto db = std::move(*LedgerDb::open(dir.path()));
    ASSERT_TRUE(deposit(*db, {"20240101", "5000"}).ok());
    addHolding(*db, {"600000", 1000, 20, 20000, 18, "20240102", 1});
    addHolding(*db, {"600001", 100, 10, 1000, 9, "20240102", 1});  // no day file
    addHolding(*db, {"600002", 100, 10, 1000, 9, "20240102", 3});  // no such market
    addHolding(*db, {"600003", 100, 10, 1000, 9, "20240102", 1});  // empty day file
    test::addDay(dir.path(), Market::Shanghai, "600000", 20240108, 25000);
    test::addDay(dir.path(), Market::Shanghai, "600002", 20240108, 25000);
    // A day file that exists but holds no bytes yields no close.
    test::writeBytes(dir.path() / "shdata" / "600003.day", {});
    const auto r = analyse(*db, dir.path());
    EXPECT_EQ(r.investment, 20000);
    EXPECT_EQ(r.marketValue, 25000);
    EXPECT_EQ(r.cash, 5000);
    ASSERT_TRUE(r.ratio);
    EXPECT_EQ(FormatFixed((*r.ratio - 1) * 100), "25.00");
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(holdingRow(*db, i).at("gp_cpj"), "0") << i;
    // One fund row for today: stock value 25000, total 30000 (25000 + 5000 cash) and cash 5000.
    EXPECT_EQ(test::tableRows(*db, "hfzjfx"),
              (std::vector<std::vector<std::string>>{{"20240110", "25000", "30000", "5000"}}));
}

// With no holdings there is no ratio. Analysing twice on 20240110 leaves a single row whose
// figures (0 stock, 150 total and cash) come from the second run, and a later day adds a second
// row.
TEST(HoldingsAnalysis, OneFundRowPerDay) {
    test::TempDir dir;
    auto db = std::move(*LedgerDb::open(dir.path()));
    ASSERT_TRUE(deposit(*db, {"20240101", "100"}).ok());
    const auto empty = analyse(*db, dir.path(), "20240110");
    EXPECT_FALSE(empty.ratio);
    ASSERT_TRUE(deposit(*db, {"20240110", "50"}).ok());
    analyse(*db, dir.path(), "20240110");
    EXPECT_EQ(test::tableRows(*db, "hfzjfx"), (std::vector<std::vector<std::string>>{{"20240110", "0", "150", "150"}}));
    analyse(*db, dir.path(), "20240111");
    EXPECT_EQ(test::columnOf(*db, "hfzjfx", "zjdate"), (std::vector<std::string>{"20240110", "20240111"}));
    // The computer's date set back: a newest row after today blocks the write.
    const auto r = analyse(*db, dir.path(), "20240109");
    // fundRowWritten reports the blocked write, and both rows stay as they were.
    EXPECT_FALSE(r.fundRowWritten);
    EXPECT_EQ(test::columnOf(*db, "hfzjfx", "zjdate"), (std::vector<std::string>{"20240110", "20240111"}));
}

// deleteEmptyHoldings removes the rows with zero shares, here the first and last, and keeps the
// rest in order.
TEST(HoldingsAnalysis, EmptyHoldingsAreDeleted) {
    test::TempDir dir;
    auto db = std::move(*LedgerDb::open(dir.path()));
    addHolding(*db, {"600000", 0, 10, 0, 9, "20240102", 1});
    addHolding(*db, {"600001", 10, 10, 100, 9, "20240102", 1});
    addHolding(*db, {"600002", 0, 10, 0, 9, "20240102", 1});
    ASSERT_TRUE(deleteEmptyHoldings(*db));
    EXPECT_EQ(test::columnOf(*db, "gpclb", "gp_bh"), std::vector<std::string>{"600001"});
}

// The one analysis use case of the screen and the command line leaves the tables and gives the
// figures exactly as its plain steps do: sold-out holdings deleted, the rest valued, the day's
// funds recorded.
TEST(HoldingsAnalysis, UseCaseIsItsStepsInOne) {
    // Builds the same ledger in each directory: cash, a valued Shanghai holding, a sold-out one, a
    // Shenzhen holding with no date and one with no day file.
    const auto fill = [](const std::filesystem::path& dir) {
        auto db = std::move(*LedgerDb::open(dir));
        ASSERT_TRUE(deposit(*db, {"20240101", "5000"}).ok());
        addHolding(*db, {"600000", 1000, 20, 20000, 18, "20240102", 1});
        addHolding(*db, {"600001", 0, 10, 0, 9, "20240102", 1});
        addHolding(*db, {"000002", 300, 10, 3000, 9, "", 2});
        addHolding(*db, {"600003", 100, 10, 1000, 9, "20240102", 1});  // no day file
        test::addDay(dir, Market::Shanghai, "600000", 20240108, 25000);
        test::addDay(dir, Market::Shenzhen, "000002", 20240109, 9000);
    };
    test::TempDir plainDir, oneDir;
    fill(plainDir.path());
    fill(oneDir.path());
    auto plainDb = std::move(*LedgerDb::open(plainDir.path()));
    ASSERT_TRUE(deleteEmptyHoldings(*plainDb));
    auto plain = runAnalysis(*plainDb, plainDir.path(), "20240110");
    auto oneDb = std::move(*LedgerDb::open(oneDir.path()));
    // analyzeHoldings on the second copy is compared with deleteEmptyHoldings followed by
    // runAnalysis on the first.
    auto one = analyzeHoldings(*oneDb, oneDir.path(), "20240110");
    ASSERT_TRUE(plain.ok());
    ASSERT_TRUE(one.ok());
    EXPECT_EQ(one->investment, plain->investment);
    EXPECT_EQ(one->marketValue, plain->marketValue);
    EXPECT_EQ(one->cash, plain->cash);
    EXPECT_EQ(one->ratio, plain->ratio);
    EXPECT_EQ(one->fundRowWritten, plain->fundRowWritten);
    for (const char* table : {"gpclb", "hfzjfx", "jyzjb"})
        EXPECT_EQ(test::tableRows(*oneDb, table), test::tableRows(*plainDb, table)) << table;
    // The sold-out 600001 is gone and the remaining holdings keep their insertion order.
    EXPECT_EQ(test::columnOf(*oneDb, "gpclb", "gp_bh"), (std::vector<std::string>{"600000", "000002", "600003"}));
}

// A single row fills slot 50 alone, so first is 50. The points fit y = 4500 − (v − 50000) × 4400 /
// 100000: stock 50000 gives 4500, cash 100000 gives 2300 and total 150000 gives 100.
TEST(FundChart, OneRowPicturePoints) {
    test::TempDir dir;
    auto db = std::move(*LedgerDb::open(dir.path()));
    ASSERT_TRUE(db->execute("INSERT INTO hfzjfx (zjdate, gpj, zzj, zj) VALUES (?1, ?2, ?3, ?4)",
                            {std::string("20240110"), 50000.0, 150000.0, 100000.0}));
    auto data = loadFundChart(*db, "20240112");
    ASSERT_TRUE(data.ok());
    // The axis spans the one row drawn; the scale runs 5万 to 15万 in steps of 5万.
    EXPECT_EQ(data->startDate, "20240110");
    EXPECT_EQ(data->endDate, "20240110");
    EXPECT_EQ(data->first, 50);
    const auto axis = fundChartAxis(*data);
    EXPECT_EQ(axis.ticks(), (std::vector<double>{50000, 100000, 150000}));
    const auto p = fundChartPoints(*data);
    EXPECT_EQ(p.first, 50);
    EXPECT_EQ(p.cash[50], 2300);
    EXPECT_EQ(p.total[50], 100);
    EXPECT_EQ(p.stock[50], 4500);
}

// Rows from 2023 are still loaded with today in 2026. Slots end at 50, so three rows start at 48
// and the middle row sits at 49, on a scale from 0 to 400000.
TEST(FundChart, AxisLabelsSpanTheRowsDrawn) {
    test::TempDir dir;
    auto db = std::move(*LedgerDb::open(dir.path()));
    const struct {
        const char* date;
        double cash, total, stock;
    } rows[] = {
        {"20230829", 50000, 300000, 250000}, {"20230830", 60000, 310000, 250000}, {"20230831", 55000, 305500, 250500}};
    for (const auto& r : rows)
        ASSERT_TRUE(db->execute("INSERT INTO hfzjfx (zjdate, gpj, zzj, zj) VALUES (?1, ?2, ?3, ?4)",
                                {std::string(r.date), r.stock, r.total, r.cash}));
    auto data = loadFundChart(*db, "20261025");
    ASSERT_TRUE(data.ok());
    EXPECT_EQ(data->startDate, "20230829");
    EXPECT_EQ(data->endDate, "20230831");
    EXPECT_EQ(data->first, 48);
    std::vector<std::string> labels;
    for (double v : fundChartAxis(*data).ticks()) labels.push_back(amountText(v));
    EXPECT_EQ(labels, (std::vector<std::string>{"0", "10万", "20万", "30万", "40万"}));
    // 310000 of 400000: 4500 − 310000 × 4400 / 400000
    EXPECT_EQ(fundChartPoints(*data).total[49], 1090);
}

// Amounts below 10000 print plainly; from 10000 they are shown in 万 and from 10^8 in 亿, without
// trailing zeros. 99999.5 rounds up to 10万.
TEST(FundChart, AmountsOfTheScale) {
    const std::pair<double, const char*> cases[] = {{0, "0"},           {5000, "5000"},       {125000, "12.5万"},
                                                    {-30000, "-3万"},   {120000000, "1.2亿"}, {99999.5, "10万"},
                                                    {2500000, "250万"}, {0.5, "0.5"}};
    for (const auto& [amount, text] : cases) EXPECT_EQ(amountText(amount), text) << amount;
}

// Sixty rows with totals of 2 × i. Only the newest 49 (rows 12 to 60) are loaded, newest in slot
// 50, so first is 51 − 49 = 2; with no rows first is 51.
TEST(FundChart, NewestFortyNineRows) {
    test::TempDir dir;
    auto db = std::move(*LedgerDb::open(dir.path()));
    for (int i = 1; i <= 60; ++i)
        ASSERT_TRUE(db->execute("INSERT INTO hfzjfx (zjdate, gpj, zzj, zj) VALUES (?1, ?2, ?3, ?4)",
                                {std::to_string(20240000 + i), double(i), double(2 * i), double(i)}));
    auto data = loadFundChart(*db, "20240301");
    ASSERT_TRUE(data.ok());
    EXPECT_EQ(data->total[50], 120);
    EXPECT_EQ(data->total[2], 24);  // row 12 is the oldest of the newest 49
    EXPECT_EQ(data->first, 2);
    EXPECT_EQ(data->startDate, "20240012");
    EXPECT_EQ(data->endDate, "20240060");
    auto empty = FundChartData{};
    EXPECT_EQ(fundChartPoints(empty).first, 51);
    // Going 49 days back from 20240301 crosses the 29 days of February 2024 and 20 days of
    // January, landing on 20240112.
    EXPECT_EQ(daysBefore("20240301", 49), "20240112");
}

}  // namespace
}  // namespace hf::ledger

#include "ledger/code_lookup.h"

namespace hf::ledger {
namespace {

// Each code is looked up in both the Shanghai and the Shenzhen table, and a code present in both
// gives both names. Blanks around the code are trimmed, and the five-character and empty codes
// find nothing.
TEST(CodeLookup, BothTablesAreSearchedWhole) {
    test::TempDir dir;
    test::addName(dir.path(), Market::Shanghai, "600000", "浦发银行");
    test::addName(dir.path(), Market::Shanghai, "000001", "上证指数");
    for (int i = 0; i < 5; ++i) test::addName(dir.path(), Market::Shenzhen, "30000" + std::to_string(i), "创业");
    test::addName(dir.path(), Market::Shenzhen, "000001", "平安银行");
    test::addName(dir.path(), Market::Shenzhen, "12345", "短码");
    const struct {
        const char* code;
        std::optional<std::string> sh, sz;
    } cases[] = {
        {"600000", "浦发银行", std::nullopt},
        {" 300004 ", std::nullopt, "创业    "},  // found past the end of the shorter table; blanks kept
        {"000001", "上证指数", "平安银行"},
        {"12345", std::nullopt, std::nullopt},  // five characters never match
        {"999999", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        auto r = lookupCode(dir.path(), c.code);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r->shanghaiName, c.sh) << c.code;
        EXPECT_EQ(r->shenzhenName, c.sz) << c.code;
    }
    EXPECT_TRUE(nameTablesExist(dir.path()));
    // Removing the Shanghai table alone makes nameTablesExist false.
    std::filesystem::remove(dir / "shname.tbl");
    EXPECT_FALSE(nameTablesExist(dir.path()));
}

}  // namespace
}  // namespace hf::ledger
