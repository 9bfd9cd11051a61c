#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ledger/ledger_db.h"
#include "ledger/market_choice.h"

namespace hf::ledger {

// The cash balance against the records behind it: deposits − withdrawals + the cash the
// trades moved (sales, dividends, buys, rights, reversals) should equal the balance.
struct CashReconciliation {
    double deposits = 0;
    double withdrawals = 0;
    double tradeFlows = 0;
    double balance = 0;
    double expected() const;
    bool balanced() const;
};
Result<CashReconciliation> reconcileCash(LedgerDb& db);
// "存入 … − 取出 … + 交易 … = … ，余额 …", with the difference when it does not balance.
std::string reconciliationText(const CashReconciliation& r);

// One holding (or a stock sold out that made realized profit) valued at the newest stored
// close of its day file; a holding without a close is valued at its last analysed close, or
// at its invested amount when it was never valued.
struct HoldingProfit {
    std::string code;
    std::string name;
    MarketChoice market;
    double shares = 0;
    double invested = 0;
    double marketValue = 0;
    double floating = 0;  // market value − invested
    double realized = 0;
};

struct ProfitReport {
    std::vector<HoldingProfit> holdings;
    double cash = 0;
    double invested = 0;
    double marketValue = 0;
    double floating = 0;
    double realized = 0;
    double totalAssets() const { return cash + marketValue; }
};

// Reads only: nothing is written.
Result<ProfitReport> profitReport(LedgerDb& db, const std::filesystem::path& appDir);

// Time-weighted and money-weighted (XIRR, yearly) returns as fractions; nothing where the
// history is too short or the flows give no answer.
struct PeriodReturn {
    std::string period;  // "全部" or "近一年"
    std::optional<double> twr;
    std::optional<double> xirr;
};
Result<std::vector<PeriodReturn>> periodReturns(LedgerDb& db);
// A return as a percentage with two decimals and %, or "-" when there is none.
std::string returnPercentText(const std::optional<double>& ratio);
// One period's returns as the analysis screen states them: "时间加权 1.23%，资金加权 -".
std::string returnsText(const PeriodReturn& r);

// A dated amount: money into the account is negative, out of it positive (the investor's view).
struct DatedFlow {
    int date = 0;  // yyyymmdd
    double amount = 0;
};
std::optional<double> xirr(const std::vector<DatedFlow>& flows);
// Chain-linked return over values at dates, with the deposits − withdrawals made after each
// value's date up to the next one's counted into the next value.
struct DatedValue {
    int date = 0;
    double value = 0;
};
std::optional<double> timeWeightedReturn(const std::vector<DatedValue>& values, const std::vector<DatedFlow>& deposits);

// Writes one ledger table as CSV for spreadsheets: UTF-8 with a byte-order mark, Chinese
// column titles, one line per row, replacing the file whole. The columns, their titles and
// their formats come from the table's column table (ledger_schema.h).
enum class ExportKind { Trades, Cash, Holdings, History };
std::vector<std::string> exportTitles(ExportKind kind);
Status exportTable(LedgerDb& db, ExportKind kind, const std::filesystem::path& file);
Result<std::string> csvText(LedgerDb& db, ExportKind kind);

}  // namespace hf::ledger
