#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "ledger/fees.h"
#include "ledger/ledger_db.h"

namespace hf::ledger {

// Code cut or padded with blanks to six characters; name trimmed, first four characters, padded.
std::string tradeCode(const std::string& code);
std::string tradeName(const std::string& name);

// The trade total as the entry shows it: quantity × price + fees for a buy,
// quantity × price − fees for a sell, at most 15 significant digits.
std::string tradeTotalText(Side side, double quantity, double price, double fees);

// Deletes every holding with 0 shares. One transaction.
Status deleteEmptyHoldings(LedgerDb& db);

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
Result<AnalysisResult> runAnalysis(LedgerDb& db, const std::filesystem::path& appDir, const std::string& today);

// The analysis run that the analysis screen and `ledger analyze` both start: deletes every
// holding sold out, then values the rest and records the day's funds as runAnalysis does.
Result<AnalysisResult> analyzeHoldings(LedgerDb& db, const std::filesystem::path& appDir, const std::string& today);

// Stores the typed stop-loss price into the holding of that rowid; text that is not a number
// is refused.
Status storeStopLoss(LedgerDb& db, std::int64_t holdingRowid, const std::string& text);

// The fund history over the newest 49 rows: points 50 (newest) down to `first` (at least 2);
// the points before `first` hold no row and are not drawn.
struct FundChartData {
    std::array<double, 51> cash{};
    std::array<double, 51> total{};
    std::array<double, 51> stock{};
    int first = 51;         // the oldest point that holds a row; 51 when there is none
    std::string startDate;  // the oldest drawn row's date, or today when there is none
    std::string endDate;    // the newest row's date, or today when there is none
};
Result<FundChartData> loadFundChart(LedgerDb& db, const std::string& today);

// Where the fund chart's points stand on its surface, in twips: point i at x = kFundPointSpacing × i
// (the newest, kFundNewestPoint, at 10000); amounts from y kFundScaleBottom (the scale's lo) up
// to y kFundScaleTop (its hi).
inline constexpr int kFundPointSpacing = 200;
inline constexpr int kFundNewestPoint = 50;
inline constexpr int kFundScaleBottom = 4500;
inline constexpr int kFundScaleTop = 100;

// The amount scale: from lo (bottom, y 4500) to hi (top, y 100) in steps of a round amount
// (1, 2 or 5 × 10^n), each step a labelled line.
struct FundChartAxis {
    double lo = 0;
    double hi = 1;
    double step = 1;
    std::vector<double> ticks() const;
};
FundChartAxis fundChartAxis(const FundChartData& data);
// An amount as the scale labels it: below 10 000 as it is, then in 万, from 10^8 in 亿, with at
// most two decimals and no trailing zeros (5000, 12.5万, -3万, 1.2亿).
std::string amountText(double amount);

// Where the points lie on the 10300 × 4600 twip surface: x = 200 × i, y per series; only the
// points from `first` on hold a row.
struct FundChartPoints {
    std::array<int, 51> cash{};
    std::array<int, 51> total{};
    std::array<int, 51> stock{};
    int first = 51;
};
FundChartPoints fundChartPoints(const FundChartData& data);
// The y of an amount on the scale.
int fundChartY(const FundChartAxis& axis, double amount);

// yyyymmdd text of the date `days` days before the yyyymmdd date (the text itself when it is
// not a date).
std::string daysBefore(const std::string& yyyymmdd, int days);

}  // namespace hf::ledger
