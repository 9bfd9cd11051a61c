#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/result.h"
#include "formula/syntax_tree.h"
#include "query/screening_run.h"
#include "store/events_file.h"
#include "store/market.h"

namespace hf {

// A formula as a screen: the hit days are the days of the window (a stock's last `window` days,
// all of them when it has fewer) on which the formula's condition holds. Each stock is read as
// far back as the condition reaches, so every value is the one an evaluation over the whole
// file gives; the days are forward-adjusted through the stock's events (formulaDays).
class ExpressionScreen final : public StockScreen {
public:
    ExpressionScreen(const CompiledFormula& formula, std::size_t window, Market market,
                     std::map<std::string, std::vector<ExRightsEvent>> eventsByCode);

    std::int64_t recordsToRead(std::int64_t count, std::string_view code) const override;
    std::vector<std::size_t> hitDays(std::span<const StockDayRecord> records, std::int64_t count,
                                     std::string_view code) const override;
    // A stock without events is evaluated on its stored bytes as they are.
    std::vector<std::size_t> hitDaysOfStored(std::span<const std::byte> records, std::int64_t count,
                                             std::string_view code) const override;
    std::size_t summaryRecords() const override { return 0; }
    // The newest records asked for ahead of a cold run (bounded; see kMostReadAhead).
    std::int64_t mostRecordsRead() const override;

private:
    std::span<const ExRightsEvent> eventsOf(std::string_view code) const;

    const CompiledFormula& m_formula;
    std::size_t m_window;
    Market m_market;
    std::map<std::string, std::vector<ExRightsEvent>, std::less<>> m_events;
};

inline constexpr long long kMaxExpressionWindow = 10000;

// Screening a market with a formula: as the fixed-condition run (old marks cleared, hit days
// marked, the result list replaced), the hits being the days the formula's condition holds.
// Refused for a window outside 1 … kMaxExpressionWindow.
Result<ScreeningOutcome> runExpressionScreening(const std::filesystem::path& appDir, Market market,
                                                const CompiledFormula& formula, long long window,
                                                const std::function<void()>& yield = {}, ScreeningOptions options = {});

}  // namespace hf
