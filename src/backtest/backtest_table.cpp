/*
 * Turns a backtest's figures into the text shared by the command line and the screen: fixed column
 * titles, one row of eleven cells per hold period, and a sentence counting stocks, stocks with
 * signals and signals.
 */
#include "backtest/backtest_table.h"

#include <cmath>

#include "base/numbers.h"

namespace hf {
namespace {

// NaN comes from an empty sample; otherwise the fraction is multiplied by 100 and formatted with 2
// decimals.
std::string percentCell(double fraction) { return std::isnan(fraction) ? "-" : FormatFixed(fraction * 100, 2); }

}  // namespace

std::vector<std::string> backtestTableTitles() {
    return {"持有天数",  "信号数",    "信号平均%", "信号中位%", "信号胜率%", "市场样本数",
            "市场平均%", "市场中位%", "市场胜率%", "涨停未计",  "缺日未计"};
}

std::vector<std::string> backtestTableRow(const HoldFigures& h) {
    // Cells follow the title order; the two left-out columns are the signals' counts only, not the
    // market's.
    return {std::to_string(h.hold),          std::to_string(h.hits.count),         percentCell(h.hits.mean),
            percentCell(h.hits.median),      percentCell(h.hits.winShare),         std::to_string(h.market.count),
            percentCell(h.market.mean),      percentCell(h.market.median),         percentCell(h.market.winShare),
            std::to_string(h.hitsAtUpLimit), std::to_string(h.hitsWithoutLaterDay)};
}

std::string backtestCountsSentence(const BacktestOutcome& o) {
    return std::to_string(o.stocks) + "只股票，其中" + std::to_string(o.stocksWithHits) + "只有信号，共" +
           std::to_string(o.hits) + "个信号";
}

}  // namespace hf
