/*
 * Checks the typed row layer of the ledger. Rows are written with insertRow, deposit or withdraw
 * as pairs of column name and value. They are then read back as Holding, Trade, CashMovement or
 * fund-day structs, or counted, looked up or deleted through the same column tables. Every test
 * opens a fresh LedgerDb in its own TempDir, so no state crosses tests. The expectations fix which
 * column each field reads, the stored order of reads, the refusal of column names outside a
 * table's column table, and the conversion of values to the kind their column stores. They also
 * fix that storedValues of a typed row equals readTableRows' plain values for the same row.
 */
#include "ledger/ledger_rows.h"

#include <gtest/gtest.h>

#include "ledger/cash_entry.h"
#include "ledger/ledger.h"
#include "ledger/ledger_fixture.h"
#include "support/temp_dir.h"

namespace hf::ledger {
namespace {

// Every column of every typed row reads the value a plain SELECT of that column gives.
TEST(TypedRows, HoldingReadsEachColumnByItsName) {
    test::TempDir dir;
    // open yields a result holding the database handle, which is moved out here; db is declared
    // after dir, so the connection is closed before the directory is removed.
    auto db = std::move(*LedgerDb::open(dir.path()));
    // Fourteen columns, one for each Holding field checked below; the numbers all differ, so a
    // field read from the wrong column fails.
    ASSERT_TRUE(insertRow(*db, holdingsTable(),
                          {{"gp_bh", std::string("600000")},
                           {"gp_mc", std::string("浦发银行")},
                           {"gp_zmsl", 1000.0},
                           {"gp_pjjg", 10.01},
                           {"gp_cbze", 10010.0},
                           {"gp_cpj", 10.5},
                           {"gp_sjj", 10500.0},
                           {"gp_jxjg", 9.123},
                           {"gp_hljg", 0.05},
                           {"gp_gjj", 9.5},
                           {"gp_lcbs", 47.0},
                           {"gp_cbps", 953.0},
                           {"gp_date", std::string("20240102")},
                           {"gp_sqh", 1.0}}));
    const auto rows = readHoldings(*db);
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows->size(), 1u);
    const Holding& h = rows->front();
    EXPECT_EQ(h.code, "600000");
    EXPECT_EQ(h.name, "浦发银行");
    // Both arrays follow the insert's column order, so entry i pairs a field with its column: for
    // i = 5, stopLoss is compared with the 9.123 stored in gp_jxjg.
    const double numbers[] = {h.shares,   h.costPrice,  h.invested,     h.close,          h.marketValue,
                              h.stopLoss, h.profitRate, h.warningPrice, h.zeroCostShares, h.costShares};
    const double expected[] = {1000, 10.01, 10010, 10.5, 10500, 9.123, 0.05, 9.5, 47, 953};
    // The index is streamed into the failure message, so a mismatch names the field.
    for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(numbers[i], expected[i]) << i;
    EXPECT_EQ(h.date, "20240102");
    // The gp_sqh value 1.0 reads back as Market::Shanghai.
    EXPECT_EQ(h.market, Market::Shanghai);
    // rowid is given by the database, not by the insert; only that it is positive is fixed.
    EXPECT_GT(h.rowid, 0);
}

// Trades and cash movements as the use cases store them, read back typed in stored order.
TEST(TypedRows, TradesMovementsAndFundDaysInStoredOrder) {
    test::TempDir dir;
    auto db = std::move(*LedgerDb::open(dir.path()));
    // deposit and withdraw take date and amount as text, as typed on a screen, and write the
    // movement rows.
    ASSERT_TRUE(deposit(*db, {"20240101", "100000"}).ok());
    ASSERT_TRUE(withdraw(*db, {"20240103", "500"}).ok());
    // A fund-day row written directly, since no use case here makes one.
    ASSERT_TRUE(
        insertRow(*db, historyTable(), {{"zjdate", std::string("20240104")}, {"gpj", 1.5}, {"zzj", 2.5}, {"zj", 1.0}}));
    const auto moves = readCashMovements(*db);
    ASSERT_TRUE(moves.ok());
    ASSERT_EQ(moves->size(), 2u);
    EXPECT_EQ((*moves)[0].type, "存");
    // The text amount "100000" reads back as the number 100000.
    EXPECT_EQ((*moves)[0].amount, 100000);
    EXPECT_EQ((*moves)[1].date, "20240103");
    EXPECT_EQ((*moves)[1].type, "取");
    // Each movement stores the balance after it: 100000 − 500 = 99500.
    EXPECT_EQ((*moves)[1].balance, 99500);
    const auto days = readFundDays(*db);
    ASSERT_TRUE(days.ok());
    ASSERT_EQ(days->size(), 1u);
    EXPECT_EQ((*days)[0].date, "20240104");
    EXPECT_EQ((*days)[0].stockValue, 1.5);
    EXPECT_EQ((*days)[0].total, 2.5);
    EXPECT_EQ((*days)[0].cash, 1.0);
    const auto trades = readTrades(*db);
    ASSERT_TRUE(trades.ok());
    // Cash movements write no trade rows, so the trade read succeeds and is empty.
    EXPECT_TRUE(trades->empty());
}

// A column name outside the table's column table never reaches SQL: the write is refused and
// the row is unchanged, whatever the name holds.
TEST(TypedRows, UnknownColumnIsRefusedBeforeAnySql) {
    test::TempDir dir;
    auto db = std::move(*LedgerDb::open(dir.path()));
    // One fund day with cash 7 and no total; the values are checked again after the refused
    // writes.
    ASSERT_TRUE(insertRow(*db, historyTable(), {{"zjdate", std::string("20240104")}, {"zj", 7.0}}));
    const auto rowid = readFundDays(*db)->front().rowid;
    // Pasted into an UPDATE, the first name would set zj to 0 and zzj to the value, and the third
    // would end the statement and drop a table; all three must be stopped by the column table.
    for (const char* column : {"zj = 0, zzj", "nosuch", "zj; DROP TABLE gpclb; --"}) {
        SCOPED_TRACE(column);
        // Each of the four paths that take a column name (update, insert, delete and count) is
        // tried with it.
        EXPECT_FALSE(updateRow(*db, historyTable(), rowid, {{column, 1.0}}).ok());
        EXPECT_FALSE(insertRow(*db, historyTable(), {{column, 1.0}}).ok());
        EXPECT_FALSE(deleteRowsWhere(*db, historyTable(), column, 7.0).ok());
        EXPECT_FALSE(countRows(*db, historyTable(), column, Compare::Equal, 7.0).ok());
    }
    const auto days = *readFundDays(*db);
    ASSERT_EQ(days.size(), 1u);
    // Cash still 7 and total still 0 show that the first name's hidden assignment never ran; had
    // it run, cash would read 0 and total 1.
    EXPECT_EQ(days[0].cash, 7.0);
    EXPECT_EQ(days[0].total, 0.0);
    // gpclb is the table the third name would have dropped.
    EXPECT_TRUE(db->hasTable("gpclb"));
}

// A value goes to its column as the column stores it: a number column gets a number even from
// text, a text column text even from a number; a deleted row is gone.
TEST(TypedRows, ValuesTakeTheirColumnsKindAndDeleteRemovesTheRow) {
    test::TempDir dir;
    auto db = std::move(*LedgerDb::open(dir.path()));
    // The date is given as a number and the cash as text, each the opposite of what its column
    // stores.
    ASSERT_TRUE(insertRow(*db, historyTable(), {{"zjdate", 20240105.0}, {"zj", std::string("12.50")}}));
    // The rowid is kept apart from values: in values, index 0 and 2 are the storage kinds SQLite
    // reports, and index 1 and 3 the stored values.
    auto stored = *db->query("SELECT rowid, typeof(zjdate), zjdate, typeof(zj), zj FROM hfzjfx", {});
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(textOf(stored[0].values[0]), "text");
    // 20240105.0 is stored as the text 20240105, with no decimal part.
    EXPECT_EQ(textOf(stored[0].values[1]), "20240105");
    EXPECT_EQ(textOf(stored[0].values[2]), "real");
    // The text 12.50 is stored as the real 12.5.
    EXPECT_EQ(numberOf(stored[0].values[3]), 12.5);
    // deleteRow takes the rowid that the plain query returned.
    ASSERT_TRUE(deleteRow(*db, historyTable(), stored[0].rowid));
    EXPECT_TRUE(readFundDays(*db)->empty());
}

// The lookups by position, rowid, stock and count give the rows the whole table's read gives.
TEST(TypedRows, LookupsAgreeWithTheWholeRead) {
    test::TempDir dir;
    auto db = std::move(*LedgerDb::open(dir.path()));
    // Three trades; a code repeats and the dates rise, so counts by code and by date differ from
    // counts by position.
    const struct {
        const char* date;
        const char* code;
        double market;
        double quantity;
    } rows[] = {{"20240102", "600000", 1, 100}, {"20240103", "000001", 2, 200}, {"20240104", "600000", 1, 300}};
    for (const auto& r : rows)
        ASSERT_TRUE(insertRow(*db, tradesTable(),
                              {{schema::trades::kDate, std::string(r.date)},
                               {schema::trades::kCode, std::string(r.code)},
                               {schema::trades::kMarket, r.market},
                               {schema::trades::kQuantity, r.quantity}}));
    // The whole read in stored order is the reference that every lookup is compared with.
    const std::vector<Trade> all = *readTrades(*db);
    ASSERT_EQ(all.size(), 3u);
    // Positions 0 and 4 lie outside the three rows: the lookup still succeeds but holds no row.
    for (std::int64_t n = 0; n <= 4; ++n) {
        SCOPED_TRACE(n);
        const auto at = tradeAtPosition(*db, n);
        ASSERT_TRUE(at.ok());
        const bool exists = n >= 1 && n <= 3;
        ASSERT_EQ(at->has_value(), exists);
        if (!exists) continue;
        // Positions count from 1, so position n is element n − 1 of the whole read.
        const Trade& expected = all[static_cast<size_t>(n - 1)];
        EXPECT_EQ((*at)->rowid, expected.rowid);
        EXPECT_EQ((*at)->quantity, expected.quantity);
        const auto byRowid = tradeWithRowid(*db, expected.rowid);
        ASSERT_TRUE(byRowid.ok() && byRowid->has_value());
        EXPECT_EQ((*byRowid)->date, expected.date);
        // Counting rows whose rowid is at most that of the nth row gives n only while the stored
        // order is rising rowid order.
        EXPECT_EQ(*countRows(*db, tradesTable(), "rowid", Compare::AtMost, static_cast<double>(expected.rowid)), n);
    }
    // Dates compare as text: 20240103 and 20240104 lie above 20240102 and the first date does not,
    // so the count is 2.
    EXPECT_EQ(*countRows(*db, tradesTable(), schema::trades::kDate, Compare::Above, std::string("20240102")), 2);
    // 600000 is the code of the first and third trades.
    EXPECT_EQ(*countRows(*db, tradesTable(), schema::trades::kCode, Compare::Equal, std::string("600000")), 2);

    // Two Shanghai holdings (market 1.0) of one stock, with 100 and then 300 shares.
    for (double shares : {100.0, 300.0})
        ASSERT_TRUE(insertRow(*db, holdingsTable(),
                              {{schema::holdings::kCode, std::string("600000")},
                               {schema::holdings::kMarket, 1.0},
                               {schema::holdings::kShares, shares}}));
    // Each case gives the market asked for, the fewest shares wanted, and the shares of the
    // holding expected, or none.
    const struct {
        MarketChoice market;
        double minShares;
        std::optional<double> found;
    } finds[] = {{Market::Shanghai, 0, 100.0},
                 {Market::Shanghai, 200, 300.0},
                 {Market::Shanghai, 400, std::nullopt},
                 {Market::Shenzhen, 0, std::nullopt}};
    for (const auto& f : finds) {
        // At a minimum of 0 the 100-share row comes back and at 200 the 300-share row; nothing
        // holds 400, and nothing of 600000 is stored under Shenzhen.
        const auto held = findHolding(*db, "600000", f.market, f.minShares);
        ASSERT_TRUE(held.ok());
        EXPECT_EQ(held->has_value() ? std::optional<double>((*held)->shares) : std::nullopt, f.found) << f.minShares;
    }
}

TEST(TypedRows, NewestFundDaysNewestFirst) {
    test::TempDir dir;
    auto db = std::move(*LedgerDb::open(dir.path()));
    for (const char* date : {"20240101", "20240102", "20240103"})
        ASSERT_TRUE(insertRow(*db, historyTable(), {{"zjdate", std::string(date)}}));
    // A count of 0 gives nothing and a count past the three rows gives all three; every case lists
    // the dates newest first.
    const struct {
        int count;
        std::vector<std::string> dates;
    } cases[] = {{0, {}}, {1, {"20240103"}}, {2, {"20240103", "20240102"}}, {5, {"20240103", "20240102", "20240101"}}};
    for (const auto& c : cases) {
        const auto days = readNewestFundDays(*db, c.count);
        ASSERT_TRUE(days.ok());
        std::vector<std::string> dates;
        for (const auto& d : *days) dates.push_back(d.date);
        EXPECT_EQ(dates, c.dates) << c.count;
    }
}

// A typed row gives back the values its table stores, column for column: the grids show the
// typed rows through these, so they must equal a plain read of the same rows.
TEST(TypedRows, StoredValuesEqualThePlainReadOfEachRow) {
    // Names for the two traded codes are put in the data folder that enterTrade and
    // analyzeHoldings are given.
    test::TempDir dir;
    test::addName(dir.path(), Market::Shanghai, "600000", "浦发银行");
    test::addName(dir.path(), Market::Shenzhen, "000002", "万科Ａ");
    auto db = std::move(*LedgerDb::open(dir.path()));
    ASSERT_TRUE(deposit(*db, {"20240101", "100000"}).ok());
    // A withdrawal of a fraction, so a cash value with decimals is compared as stored.
    ASSERT_TRUE(withdraw(*db, {"20240102", "0.5"}).ok());
    // A buy at 4.285 with fees of 5.13, so money values with three and with two decimals pass
    // through the typed rows.
    ASSERT_TRUE(enterTrade(*db, dir.path(), test::tradeEntry(1, "600000", 3000, 4.285, 5.13, 1)).ok());
    ASSERT_TRUE(enterTrade(*db, dir.path(), test::tradeEntry(1, "000002", 200, 10.01, 5, 0)).ok());
    // A sell of 100 of the 200 shares of 000002 on a later date, so the trade table holds both
    // sides.
    ASSERT_TRUE(enterTrade(*db, dir.path(), test::tradeEntry(2, "000002", 100, 11, 5, 2, "20240103")).ok());
    // analyzeHoldings fills the holdings table from the trades, as of 20240105.
    ASSERT_TRUE(analyzeHoldings(*db, dir.path(), "20240105").ok());
    // An old row with an unknown market and an empty date keeps them.
    ASSERT_TRUE(insertRow(*db, holdingsTable(), {{"gp_bh", std::string("900901")}, {"gp_sqh", 7.0}}));

    // Takes a table and its typed read; the typed rows must match the plain read in count, order,
    // values and rowid.
    const auto check = [&](const TableInfo& table, const auto& typed) {
        SCOPED_TRACE(table.name);
        const auto plain = readTableRows(*db, table);
        ASSERT_TRUE(plain.ok());
        ASSERT_TRUE(typed.ok());
        ASSERT_EQ(typed->size(), plain->size());
        // Stops an empty table from letting the loop compare nothing.
        ASSERT_FALSE(plain->empty());
        for (size_t i = 0; i < plain->size(); ++i) {
            EXPECT_EQ(storedValues((*typed)[i]), (*plain)[i].values) << i;
            EXPECT_EQ((*typed)[i].rowid, (*plain)[i].rowid) << i;
        }
    };
    check(holdingsTable(), readHoldings(*db));
    check(tradesTable(), readTrades(*db));
    check(movementsTable(), readCashMovements(*db));
}

}  // namespace
}  // namespace hf::ledger
