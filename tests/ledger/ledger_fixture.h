#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "ledger/ledger.h"
#include "ledger/ledger_db.h"
#include "ledger/row_set.h"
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

// A trade as the entry screen would hand it over: the total computed from the numbers.
ledger::TradeEntry tradeEntry(int mode, const std::string& code, double q, double p, double f, int market,
                              const std::string& date = "20240102", const std::string& name = "浦发银行");

}  // namespace hf::test
