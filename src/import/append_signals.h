#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "query/signal_formula.h"
#include "store/day_record.h"
#include "store/market.h"

namespace hf {

// The signal formula as the append applies it: with one chosen, the new days of each stock get
// their SignalFlag from it (over the stored days before them), as an import of daily bars and
// a whole-history choice give them. Without one, the supplier's flags stay as they came.
class AppendSignals final {
public:
    // Loads the chosen formula and, for an expression, the events of both markets. A choice that
    // cannot be used (the formula deleted or no longer valid) leaves the flags as they came, and
    // notice() says why.
    void load(const std::filesystem::path& appDir);

    bool active() const { return m_formula.has_value(); }
    const std::string& notice() const { return m_notice; }

    // Stored days before the first new day the flags need (of count stored), from the newest back.
    std::int64_t daysBefore(Market market, std::string_view code, std::int64_t count) const;

    // Sets SignalFlag of the 192-byte day records of days from record `from` on; before are the
    // stored days just before days (at least daysBefore of them, or all the stock has).
    void flag(Market market, std::string_view code, std::span<const StockDayRecord> before, std::span<std::byte> days,
              std::size_t from) const;

private:
    std::span<const ExRightsEvent> eventsOf(Market market, std::string_view code) const;

    std::optional<SignalFormula> m_formula;
    std::array<EventsByCode, kMarketCount> m_events;
    std::string m_notice;
};

}  // namespace hf
