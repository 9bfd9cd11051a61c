#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "ledger/ledger_db.h"
#include "ledger/row_set.h"

namespace hf::ledger {

// A message box the screen shows (one OK button): text and title.
struct Message {
    std::string text;
    std::string title;
    bool operator==(const Message&) const = default;
};

enum class SaveResult {
    Accepted,  // committed
    Refused,   // rolled back after the messages
    Failed,    // a database error: rolled back, no message
};

struct SaveOutcome {
    SaveResult result = SaveResult::Failed;
    std::vector<Message> messages;
    std::string error;  // the database error of a failed save; empty when the entry was dropped
};

// The texts of the trade entry boxes and the entry state, as the save takes them.
struct TradeEntry {
    std::string date;      // as typed
    std::string code;      // stock code box
    std::string name;      // name found by the lookup
    std::string quantity;  // numbers are read from the start of each text
    std::string price;
    std::string fees;
    std::string total;  // the total as shown
    std::string type;   // "买入" or "卖出"
    int entryMode = 0;  // 1 posts a buy, any other value a sell
    int market = 0;     // market of the looked-up code, 0 when none
};

// Code cut or padded with blanks to six characters; name trimmed, first four characters, padded.
std::string tradeCode(const std::string& code);
std::string tradeName(const std::string& name);

// The trade total as the entry shows it: quantity × price + fees for a buy (mode 1),
// quantity × price − fees for a sell (mode 2), at most 15 significant digits.
std::string tradeTotalText(int entryMode, double quantity, double price, double fees);

// Posts a trade in one transaction: the pending new row of `trades`, the holding in `holdings`
// and the balance in `cash` are stored together or not at all. On acceptance `trades` stands on
// the new trade; otherwise every row set is back on its stored rows.
SaveOutcome postTrade(LedgerDb& db, RowSet& trades, RowSet& holdings, RowSet& cash, const TradeEntry& entry);

// The same with row sets of its own, as one command posts a trade.
SaveOutcome postTrade(LedgerDb& db, const TradeEntry& entry);

// A deposit or withdrawal as the cash entry boxes hold it.
struct CashEntry {
    bool deposit = true;
    std::string date;    // as typed
    std::string amount;  // read from the start of the text
};

// Saves the pending new row of `movements` and the new balance in `cash` in one transaction.
SaveOutcome saveCash(LedgerDb& db, RowSet& movements, RowSet& cash, const CashEntry& entry);

SaveOutcome saveCash(LedgerDb& db, const CashEntry& entry);

// The cash balance: the first row's jy_ye of the cash account, 0 when it has no row.
double cashBalance(RowSet& cash);

// Deletes every holding with 0 shares, then stands on the first holding.
Status deleteEmptyHoldings(LedgerDb& db, RowSet& holdings);

struct AnalysisResult {
    double investment = 0;   // sum of invested amounts of the valued holdings
    double marketValue = 0;  // their value at the latest close
    double cash = 0;
    // market value / investment when the investment is above 0
    std::optional<double> ratio;
    bool fundRowWritten = false;
};

// Values every holding at the newest stored close of its day file, updates its derived
// figures and the trailing warning price, and records the day's funds in hfzjfx (one row per
// day; nothing when the newest row lies after today). One transaction.
Result<AnalysisResult> runAnalysis(LedgerDb& db, RowSet& holdings, const std::filesystem::path& appDir,
                                   const std::string& today);

// Stores the typed stop-loss price into the holding being edited.
Status storeStopLoss(RowSet& holdings, const std::string& text);

// The fund history over the newest 49 rows: points 50 (newest) down to 2; 0 and 1 stay 0.
struct FundChartData {
    std::array<double, 51> cash{};
    std::array<double, 51> total{};
    std::array<double, 51> stock{};
    std::string startDate;  // 49 days before today
    std::string endDate;    // newest row's date, or today when there is none
};
Result<FundChartData> loadFundChart(LedgerDb& db, const std::string& today);

// Where the points lie on the 10300 × 4600 twip surface: x = 200 × i, y per series.
struct FundChartPoints {
    std::array<int, 51> cash{};
    std::array<int, 51> total{};
    std::array<int, 51> stock{};
};
FundChartPoints fundChartPoints(const FundChartData& data);

// yyyymmdd text of the date `days` days before the yyyymmdd date (the text itself when it is
// not a date).
std::string daysBefore(const std::string& yyyymmdd, int days);

}  // namespace hf::ledger
