#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shell/navigator.h"
#include "store/formula_texts.h"
#include "store/market.h"

namespace hf {

// What a screen is opened with, one type per screen that takes arguments. Each names its
// screen, so navigator.open(ChartRequest{…}) cannot reach another one.

// The side the chart's list belongs to: the chart returns there and, on the screening side,
// marks the days the screening run found.
enum class ChartSide { Query, Screening };

// A stock to open on its own, chosen in a jump list.
struct ChartStock {
    Market market = Market::Shanghai;
    std::string code;
    bool operator==(const ChartStock&) const = default;
};

struct ChartRequest {
    static constexpr ScreenId kScreen = ScreenId::Chart;
    ChartSide side = ChartSide::Query;
    // Shown as a one-stock view over the result list.
    std::optional<ChartStock> stock;
    // Where the chart returns instead of its side's screen (the trade screen's jump list).
    std::optional<ScreenId> returnTo;
    // The sort key's title of the query list the result list holds ("" without one), handed back
    // to the query screen for its export.
    std::string listSortTitle;
    bool operator==(const ChartRequest&) const = default;
};

struct QueryRequest {
    static constexpr ScreenId kScreen = ScreenId::Query;
    std::string listSortTitle;  // as in ChartRequest
    bool operator==(const QueryRequest&) const = default;
};

struct ScreeningRequest {
    static constexpr ScreenId kScreen = ScreenId::Screening;
    Market market = Market::Shanghai;  // the market the runs go over
    bool operator==(const ScreeningRequest&) const = default;
};

// The formula of the screening screen's editor, with its parameters at the values of the run.
struct BacktestScreenRequest {
    static constexpr ScreenId kScreen = ScreenId::Backtest;
    std::string formula;
    std::vector<FormulaParameter> parameters;
    bool operator==(const BacktestScreenRequest&) const = default;
};

}  // namespace hf
