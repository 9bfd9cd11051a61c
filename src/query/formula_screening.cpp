/*
 * Screens a market with a compiled formula. runExpressionScreening checks the window and the
 * formula, groups the market's ex-rights events by code, and hands an ExpressionScreen to
 * runScreening. For each stock, the screen reads the window plus the condition's lookback, adding
 * a margin when the stock has events. It evaluates the condition on forward-adjusted days, or
 * directly on the stored bytes for a stock without events. The formula is held by reference, so it
 * must outlive the screen.
 */
#include "query/formula_screening.h"

#include <algorithm>

#include "formula/formula_library.h"
#include "formula/look_ahead.h"
#include "formula/stock_series.h"
#include "store/security_code.h"

namespace hf {

// The events are copied into a map with std::less<> so that eventsOf can look a code up by
// string_view.
ExpressionScreen::ExpressionScreen(const CompiledFormula& formula, std::size_t window, Market market,
                                   std::map<std::string, std::vector<ExRightsEvent>> eventsByCode)
    : m_formula(formula), m_window(window), m_market(market), m_events(eventsByCode.begin(), eventsByCode.end()) {}

std::span<const ExRightsEvent> ExpressionScreen::eventsOf(std::string_view code) const {
    const auto it = m_events.find(code);
    return it == m_events.end() ? std::span<const ExRightsEvent>{} : std::span<const ExRightsEvent>(it->second);
}

// With a known lookback, the read is the window plus the lookback, plus kAdjustmentMargin for a
// stock with events, capped at the file's count. For example, window 20, lookback 60, no events
// and count 1000 give 80. Without a known lookback, the whole file is read.
std::int64_t ExpressionScreen::recordsToRead(std::int64_t count, std::string_view code) const {
    const auto reach = m_formula.conditionLookback();
    if (!reach) return count;
    const std::size_t margin = eventsOf(code).empty() ? 0 : kAdjustmentMargin;
    return static_cast<std::int64_t>(
        std::min<std::size_t>(static_cast<std::size_t>(count), m_window + *reach + margin));
}

// Read-ahead covers at most this many newest records a file (96 KB; 500 MB over a whole
// market): asking for whole histories at once could push pages out of the cache before the run
// reaches them. Longer reads go on with the kernel's own sequential read-ahead.
constexpr std::int64_t kMostReadAhead = 512;

// This is the same bound as recordsToRead but for the whole market: the margin is added when any
// stock has events.
std::int64_t ExpressionScreen::mostRecordsRead() const {
    const auto reach = m_formula.conditionLookback();
    if (!reach) return kMostReadAhead;
    const auto records = static_cast<std::int64_t>(m_window + *reach + (m_events.empty() ? 0 : kAdjustmentMargin));
    return std::min(records, kMostReadAhead);
}

std::vector<std::size_t> ExpressionScreen::hitDays(std::span<const StockDayRecord> records, std::int64_t,
                                                   std::string_view code) const {
    const auto events = eventsOf(code);
    // Most stocks have no events: their stored days are read as they are, without a copy.
    const std::vector<StockDayRecord> adjusted =
        events.empty() ? std::vector<StockDayRecord>{} : formulaDays(records, events, priceDecimals(m_market, code));
    // For a stock without events, both arguments are the stored records themselves.
    const StockSeries series(events.empty() ? records : std::span<const StockDayRecord>(adjusted), records);
    FormulaEvaluation evaluation(m_formula, series);
    // Checking starts at records.size() - shown. With 300 records and window 20, days 280 to 299
    // are checked; with 12 records, all 12 are.
    const std::size_t shown = std::min(m_window, records.size());
    return daysHolding(evaluation.condition(), records.size() - shown);
}

Result<ScreeningOutcome> runExpressionScreening(const std::filesystem::path& appDir, Market market,
                                                const CompiledFormula& formula, long long window,
                                                const std::function<void()>& yield, ScreeningOptions options) {
    // The window, the condition and the absence of look-ahead are all checked before the events
    // file is read.
    if (window < 1 || window > kMaxExpressionWindow)
        return refused("查找天数必须在1到" + std::to_string(kMaxExpressionWindow) + "之间，现为" +
                       std::to_string(window) + "天");
    if (auto s = checkHasCondition(formula); !s) return s.error();
    if (auto s = checkNoLookAhead(formula); !s) return s.error();
    auto events = readEvents(Store(appDir), market);
    if (!events) return events.error();
    std::map<std::string, std::vector<ExRightsEvent>> byCode;
    // Events are grouped by stock code and keep their file order within each code.
    for (ExRightsEvent& e : *events) byCode[e.code].push_back(std::move(e));
    const ExpressionScreen screen(formula, static_cast<std::size_t>(window), market, std::move(byCode));
    return runScreening(appDir, market, screen, yield, options);
}

std::vector<std::size_t> ExpressionScreen::hitDaysOfStored(std::span<const std::byte> records, std::int64_t count,
                                                           std::string_view code) const {
    // A stock with events goes through StockScreen's path instead, as its days must be adjusted
    // before evaluation.
    if (!eventsOf(code).empty()) return StockScreen::hitDaysOfStored(records, count, code);
    const StoredDaysSeries series(records);
    FormulaEvaluation evaluation(m_formula, series);
    const std::size_t shown = std::min(m_window, series.days());
    return daysHolding(evaluation.condition(), series.days() - shown);
}

}  // namespace hf
