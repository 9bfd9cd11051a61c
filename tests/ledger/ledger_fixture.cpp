/*
 * Test helpers for seeding name tables and day files under an app directory, reading ledger tables
 * back as text, and building trade requests from typed numbers. tableRows finds a table's column
 * description with findTable, reads every stored row through readTableRows and turns each value
 * into text with textOf; columnOf builds on tableRows by picking one stored column index.
 * tradeEntry turns numbers into the text a request carries. prepareRefusalLedger uses addName,
 * deposit and enterTrade to reach the ledger state the shared refusal cases assume.
 */
#include "ledger/ledger_fixture.h"

#include <gtest/gtest.h>

#include "base/numbers.h"
#include "ledger/cash_entry.h"
#include "ledger/table_view.h"
#include "store/record_file.h"
#include "store/store.h"

namespace hf::test {

// Opens the market's name table with CreateReadWrite, so a missing file is created. Each call
// writes at position count()+1, after the existing records, so calling twice with one code gives
// two records.
void addName(const std::filesystem::path& appDir, Market m, const std::string& code, const std::string& name) {
    const auto path = appDir / nameTableFileName(m);
    auto t = NameTable::open(path, RecordFile::Access::CreateReadWrite);
    ASSERT_TRUE(t.ok()) << t.error().message();
    NameRecord r;
    r.setCode(code);
    r.setName(name);
    ASSERT_TRUE(t->write(t->count() + 1, r).ok());
}

// The market's day directory is created first, so the day file can be created inside it. Like
// addName, each call adds its record after the current count.
void addDay(const std::filesystem::path& appDir, Market m, const std::string& code, int date, int close) {
    std::filesystem::create_directories(appDir / dayDirName(m));
    const auto path = appDir / dayDirName(m) / (code + ".day");
    auto f = DayFile::open(path, RecordFile::Access::CreateReadWrite);
    ASSERT_TRUE(f.ok()) << f.error().message();
    StockDayRecord d;
    d.Date = date;
    d.Close = close;
    ASSERT_TRUE(f->write(f->count() + 1, d).ok());
}

// An unknown table name records a test failure and gives an empty result, as does a failed read.
// Rows and values come back in the order readTableRows returns them.
std::vector<std::vector<std::string>> tableRows(ledger::LedgerDb& db, const char* table) {
    const ledger::TableInfo* info = ledger::findTable(table);
    EXPECT_NE(info, nullptr) << table;
    if (!info) return {};
    auto rows = ledger::readTableRows(db, *info);
    EXPECT_TRUE(rows.ok());
    std::vector<std::vector<std::string>> out;
    if (!rows) return out;
    for (const auto& r : *rows) {
        std::vector<std::string> row;
        for (const auto& v : r.values) row.push_back(ledger::textOf(v));
        out.push_back(row);
    }
    return out;
}

// Unlike tableRows, an unknown table returns empty here without recording a failure, because it
// returns before tableRows is called. An unknown column does record one.
std::vector<std::string> columnOf(ledger::LedgerDb& db, const char* table, const char* column) {
    const ledger::TableInfo* info = ledger::findTable(table);
    if (!info) return {};
    const int at = ledger::storedIndex(info->columns, column);
    EXPECT_GE(at, 0) << table << "." << column;
    std::vector<std::string> out;
    if (at < 0) return out;
    // Indexing works because tableRows keeps each row's values in stored column order, the same
    // order storedIndex counts in.
    for (const auto& row : tableRows(db, table)) out.push_back(row[static_cast<size_t>(at)]);
    return out;
}

// Mode 1 gives a buy and any other mode a sell. The market number goes through marketOfStored, so
// 0 means no market chosen.
ledger::TradeRequest tradeEntry(int mode, const std::string& code, double q, double p, double f, int market,
                                const std::string& date) {
    return ledger::TradeRequest{mode == 1 ? ledger::Side::Buy : ledger::Side::Sell,
                                date,
                                code,
                                ledger::marketOfStored(market),
                                shortestText(q),
                                shortestText(p),
                                shortestText(f)};
}

const std::vector<RefusalCase>& tradeRefusalCases() {
    using R = ledger::Refusal;
    // Built once on first call and returned by reference to every caller. Several cases depend on
    // prepareRefusalLedger's state: 1000 shares at 10 cost 10000, more than the 8995 left in cash,
    // and selling 200 exceeds the 100 held.
    static const std::vector<RefusalCase> cases = {
        {"buy of an odd lot", 1, "600000", "150", "10", "5", "20240105", R::BuyNotWholeLot},
        {"fractional shares", 1, "600000", "100.5", "10", "5", "20240105", R::QuantityNotWhole},
        {"quantity in letters", 1, "600000", "abc", "10", "5", "20240105", R::QuantityNotNumber},
        {"price with four decimals", 1, "600000", "100", "10.1234", "5", "20240105", R::PriceDecimals},
        {"1e308 shares at price 0", 1, "600000", "1e308", "0", "0", "20240105", R::QuantityNotNumber},
        {"price written with an exponent", 1, "600000", "100", "1e1", "5", "20240105", R::PriceNotNumber},
        {"fees written with an exponent", 1, "600000", "100", "10", "5e0", "20240105", R::FeesNotNumber},
        {"code of seven digits", 1, "6000000", "100", "10", "5", "20240105", R::CodeNotWhole},
        {"code with a letter after it", 1, "600000x", "100", "10", "5", "20240105", R::CodeNotWhole},
        {"code of another market", 1, "hk600000", "100", "10", "5", "20240105", R::CodeNotWhole},
        {"Beijing prefix on a Shanghai trade", 1, "bj600000", "100", "10", "5", "20240105", R::MarketMismatch},
        {"prefix of the other market", 1, "sz600000", "100", "10", "5", "20240105", R::MarketMismatch},
        {"a date after today", 1, "600000", "100", "10", "5", "20991231", R::FutureDate},
        {"negative fees", 1, "600000", "100", "10", "-1", "20240105", R::FeesInvalid},
        {"more than the cash", 1, "600000", "1000", "10", "5", "20240105", R::NotEnoughCash},
        {"sell more than held", 2, "600000", "200", "10", "5", "20240105", R::NotEnoughShares},
        {"sell part of an odd lot", 2, "600000", "50", "10", "5", "20240105", R::SellOddLot},
        {"unknown code", 1, "999999", "100", "10", "5", "20240105", R::CodeNotFound},
        {"not a calendar date", 1, "600000", "100", "10", "5", "20240230", R::BadDate},
    };
    return cases;
}

// After the deposit, the buy costs 100×10+5 = 1005, leaving 8995 in cash and 100 shares of 600000.
// 000002 is named only in Shenzhen.
void prepareRefusalLedger(const std::filesystem::path& appDir) {
    addName(appDir, Market::Shanghai, "600000", "浦发银行");
    addName(appDir, Market::Shenzhen, "000002", "万科Ａ");
    auto db = ledger::LedgerDb::open(appDir);
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE(ledger::deposit(**db, {"20240101", "10000"}).ok());
    ASSERT_TRUE(ledger::enterTrade(**db, appDir, tradeEntry(1, "600000", 100, 10, 5, 1)).ok());
}

}  // namespace hf::test
