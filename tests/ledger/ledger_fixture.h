#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "ledger/ledger.h"
#include "ledger/ledger_db.h"
#include "ledger/ledger_rows.h"
#include "ledger/trade_entry.h"
#include "store/market.h"

namespace hf::test {

// A name table record for market m.
void addName(const std::filesystem::path& appDir, Market m, const std::string& code, const std::string& name);
// Appends a day with the given date and close (thousandths) to a stock's day file.
void addDay(const std::filesystem::path& appDir, Market m, const std::string& code, int date, int close);

// Every stored row of a table, each column as plain text (numbers in shortest form).
std::vector<std::vector<std::string>> tableRows(ledger::LedgerDb& db, const char* table);
// One column of every stored row.
std::vector<std::string> columnOf(ledger::LedgerDb& db, const char* table, const char* column);

// A trade as typed: mode 1 buys, 2 sells; market 0 takes it from the name tables.
ledger::TradeRequest tradeEntry(int mode, const std::string& code, double q, double p, double f, int market,
                                const std::string& date = "20240102");

// The refusals of trade entry, each with what the user typed, on a ledger holding 10000 in
// cash and 100 shares of 600000 (浦发银行, Shanghai); shared by the core, screen and CLI tests.
struct RefusalCase {
    const char* name;
    int mode;
    std::string code, quantity, price, fees, date;
    ledger::Refusal refusal;
};
const std::vector<RefusalCase>& tradeRefusalCases();
// Names of the refusal cases' stocks and the ledger they start from.
void prepareRefusalLedger(const std::filesystem::path& appDir);

}  // namespace hf::test
