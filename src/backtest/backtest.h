#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backtest/backtest_figures.h"
#include "base/result.h"
#include "formula/syntax_tree.h"
#include "store/market.h"

namespace hf {

inline constexpr int kMaxHoldDays = 250;
inline constexpr std::size_t kMaxHoldPeriods = 8;
inline const std::vector<int> kDefaultHolds = {1, 5, 10, 20};

// What a backtest runs: the formula's condition over the trading days from .. to (yyyymmdd,
// both included) of every stock of the markets, with the forward returns of each hold period.
struct BacktestRequest {
    std::vector<Market> markets;
    std::int32_t from = 0;
    std::int32_t to = 0;
    std::vector<int> holds = kDefaultHolds;
};

// A signal: a stock and a day on which the condition holds, with its returns per hold period.
struct BacktestHit {
    std::int32_t date = 0;
    Market market = Market::Shanghai;
    std::string code;
    std::string name;  // as the user reads it (the whole name where the full-name table has one)
    std::vector<HoldReturn> returns;
};

struct BacktestOutcome {
    std::vector<HoldFigures> holds;  // in the order asked
    std::vector<BacktestDay> days;   // every trading day of the range some stock has, in order
    std::int64_t stocks = 0;         // stocks with days in the range (indices left out)
    std::int64_t stocksWithHits = 0;
    std::int64_t hits = 0;
};

// Told once per stock of the name tables (done of total); false stops the run.
using BacktestProgress = std::function<bool(std::size_t done, std::size_t total)>;
// Told every signal, stock by stock in name-table order, each stock's days in date order.
using BacktestHitSink = std::function<Status(const BacktestHit&)>;

// The hold list as typed: whole numbers 1 … kMaxHoldDays separated by commas (full-width ones
// too, blanks ignored), at most
// kMaxHoldPeriods, none twice; refused with the sentence for the user.
Result<std::vector<int>> parseHoldList(std::string_view text);
// A date as typed, yyyymmdd; refused with the sentence for the user.
Result<std::int32_t> parseBacktestDate(std::string_view text);
// Refused with the sentence for the user when a date is no calendar date, to comes before from,
// or a hold list is empty, too long, out of bounds or repeats a period.
Status checkBacktestRequest(const BacktestRequest& request);

// The newest day stored for any stock of the markets; nothing when no stock has a day.
Result<std::optional<std::int32_t>> newestStoredDay(const std::filesystem::path& appDir,
                                                    const std::vector<Market>& markets);
// The same month and day `years` earlier (28 February for 29 February).
std::int32_t yearsBefore(std::int32_t date, int years);

// Runs the backtest over the stored markets, reading one stock at a time: each day file once,
// from as far back as the condition reaches before `from` to the last day a hold period needs
// (to its end for a stock with ex-rights events, as its adjustment needs every later event).
// Index codes are neither signals nor market. Refused when the request is, or "回测已取消"
// when progress says stop.
Result<BacktestOutcome> runBacktest(const std::filesystem::path& appDir, const CompiledFormula& formula,
                                    const BacktestRequest& request, const BacktestHitSink& onHit = {},
                                    const BacktestProgress& progress = {});

}  // namespace hf
