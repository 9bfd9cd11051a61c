/*
 * Holds the chosen signal formula and, for an expression formula, the ex-rights events of each
 * market, so the append can recompute SignalFlag of newly written day records. load must run
 * first. Until a formula is set, daysBefore returns 0 and flag changes nothing. flag decodes the
 * stored context days and the new records into one series, runs flagSignals over it, and writes
 * back only the flag field.
 */
#include "import/append_signals.h"

#include "base/le.h"
#include "store/security_code.h"

namespace hf {

namespace {
constexpr std::size_t kFlagOffset = dayFieldOffset("SignalFlag");
}

void AppendSignals::load(const std::filesystem::path& appDir) {
    auto chosen = chosenSignalFormula(appDir);
    if (!chosen) {
        m_notice = "信号公式：" + chosen.error().message() + "，新日线的信号按数据文件所带";
        return;
    }
    // The setting was read but no formula is chosen, so nothing is set and the supplier's flags
    // stay as they came.
    if (!*chosen) return;
    if ((*chosen)->kind == SignalFormulaKind::Expression)
        for (Market market : kMarkets) {
            auto events = eventsByCode(appDir, market);
            if (!events) {
                m_notice = "信号公式：" + events.error().message() + "，新日线的信号按数据文件所带";
                return;
            }
            m_events[marketIndex(market)] = std::move(*events);
        }
    m_formula = std::move(**chosen);
}

std::span<const ExRightsEvent> AppendSignals::eventsOf(Market market, std::string_view code) const {
    return hf::eventsOf(m_events[marketIndex(market)], code);
}

std::int64_t AppendSignals::daysBefore(Market market, std::string_view code, std::int64_t count) const {
    if (!m_formula) return 0;
    const auto reach = signalReach(*m_formula, !eventsOf(market, code).empty());
    // An empty reach counts as needing the whole history. With count 500, no reach gives 500,
    // while a reach of 20 gives 20.
    return reach ? std::min(count, static_cast<std::int64_t>(*reach)) : count;
}

void AppendSignals::flag(Market market, std::string_view code, std::span<const StockDayRecord> before,
                         std::span<std::byte> days, std::size_t from) const {
    if (!m_formula) return;
    std::vector<StockDayRecord> all(before.begin(), before.end());
    const std::size_t n = days.size() / StockDayRecord::kSize;
    all.reserve(all.size() + n);
    for (std::size_t k = 0; k < n; ++k)
        all.push_back(StockDayRecord::decode(std::span<const std::byte, StockDayRecord::kSize>(
            days.data() + k * StockDayRecord::kSize, StockDayRecord::kSize)));
    flagSignals(&*m_formula, all, before.size() + from, eventsOf(market, code), priceDecimals(market, code));
    // Only records from `from` on are rewritten; the before days and any earlier new records
    // served only as context.
    for (std::size_t k = from; k < n; ++k)
        le::putF32(days.data() + k * StockDayRecord::kSize + kFlagOffset, all[before.size() + k].SignalFlag);
}

}  // namespace hf
