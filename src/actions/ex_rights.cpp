#include "actions/ex_rights.h"

#include <algorithm>
#include <cmath>

#include "actions/derived_fields.h"
#include "actions/exact_price_map.h"

namespace hf {
namespace {

// p → scale × p + shift, and the same map in exact integers for the stored prices.
struct PriceMap {
    double scale = 1;
    double shift = 0;
    ExactPriceMap exact;

    double operator()(double p) const { return scale * p + shift; }
    // This map applied after the event's own map.
    PriceMap after(const PriceMap& first) const {
        return {scale * first.scale, scale * first.shift + shift, exact.after(first.exact)};
    }
    bool identity() const { return scale == 1 && shift == 0 && exact.identity(); }
};

PriceMap mapOf(const ExRightsEvent& e) {
    const double rights = e.rightsPer10 / 10;
    const double divisor = 1 + e.bonusPer10 / 10 + e.transferPer10 / 10 + rights;
    return {1 / divisor, (e.rightsPrice * rights - e.cashPer10 / 10) / divisor, ExactPriceMap::ofEvent(e)};
}

// The map works in yuan (its shift is a cash amount per share); stored Long prices are
// thousandths. An adjusted price is rounded once, half away from zero, to the places it is
// shown with (cents; a fund's thousandths), on its exact value where the events allow.
std::int32_t adjustedLong(std::int32_t thousandths, const PriceMap& m, int places) {
    if (m.identity()) return thousandths;
    if (const auto exact = m.exact.apply(thousandths, places)) return *exact;
    const double unit = places >= 3 ? 1.0 : places == 2 ? 10.0 : 100.0;
    return static_cast<std::int32_t>(std::lround(m(thousandths / 1000.0) * 1000.0 / unit) * unit);
}

float adjustedSingle(float yuan, const PriceMap& m) { return static_cast<float>(m(yuan)); }

void adjustPrices(StockDayRecord& d, const PriceMap& m, int places) {
    // The amount follows the prices, so that the day's average price (amount ÷ volume × 10, in
    // yuan) is carried through the events like its other prices; the volume is kept.
    if (d.Volume > 0) d.Amount = static_cast<std::int32_t>(std::lround(m.scale * d.Amount + m.shift * d.Volume / 10.0));
    d.Open = adjustedLong(d.Open, m, places);
    d.High = adjustedLong(d.High, m, places);
    d.Low = adjustedLong(d.Low, m, places);
    d.Close = adjustedLong(d.Close, m, places);
    for (float* level : {&d.HighPrice3, &d.FocusPrice3, &d.LowPrice3, &d.HighPrice6, &d.FocusPrice6, &d.LowPrice6,
                         &d.HighPrice10, &d.FocusPrice10, &d.LowPrice10, &d.HighPrice20, &d.FocusPrice20, &d.LowPrice20,
                         &d.HighPrice30, &d.FocusPrice30, &d.LowPrice30})
        if (*level > 0) *level = adjustedSingle(*level, m);  // an absent level stays absent
}

// The days whose window of the longest level (the day and the 29 stored before it) holds an
// ex-rights day with the day before it: their stored levels mix prices from both sides of the
// event. They are worked out again from the adjusted days the way the import derives them,
// over the days since the last gap too long to bridge.
void rederiveLevelsAcrossEvents(std::vector<StockDayRecord>& adjusted, const std::vector<bool>& exDay) {
    std::optional<std::size_t> lastExDay;
    std::size_t historyStart = 0;
    std::vector<PastDay> before;
    for (std::size_t i = 0; i < adjusted.size(); ++i) {
        if (i > 0 && startsNewHistory(adjusted[i - 1].Date, adjusted[i].Date)) historyStart = i;
        if (exDay[i]) lastExDay = i;
        if (!lastExDay || *lastExDay + kLongestWindow <= i + 1) continue;
        const std::size_t from = std::max(historyStart, i + 1 > kLongestWindow ? i + 1 - kLongestWindow : 0);
        before.clear();
        for (std::size_t k = from; k < i; ++k) before.push_back(PastDay::of(adjusted[k]));
        derivePriceLevels(adjusted[i], before);
    }
}

}  // namespace

double exRightsReferencePrice(double previousClose, const ExRightsEvent& event) { return mapOf(event)(previousClose); }

std::optional<ExRightsEvent> impliedEvent(std::string code, std::int32_t date, double previousClose, double preClose) {
    if (!(previousClose > 0) || !(preClose > 0) || !std::isfinite(previousClose) || !std::isfinite(preClose))
        return std::nullopt;
    // Up to half a fen is the source's rounding; a higher pre-close is no ex-rights price.
    if (previousClose - preClose <= kPreCloseRounding) return std::nullopt;
    ExRightsEvent e;
    e.code = std::move(code);
    e.date = date;
    // previous close ÷ (1 + transfer ratio) = pre-close
    e.transferPer10 = (previousClose / preClose - 1) * 10;
    // A fall deeper than any corporate action the events file holds is damage or a different
    // security under the same code, not an ex-rights day; recorded, it would stop every later
    // import at the events file.
    if (valueOutOfBounds(e)) return std::nullopt;
    return e;
}

std::vector<StockDayRecord> forwardAdjusted(std::span<const StockDayRecord> days, std::span<const ExRightsEvent> events,
                                            int priceDecimals) {
    std::vector<StockDayRecord> out(days.begin(), days.end());
    if (days.empty()) return out;
    // An event announced for a day not yet stored has no ex-rights day here: the newest stored
    // day keeps its prices until that day arrives.
    std::vector<ExRightsEvent> sorted;
    for (const ExRightsEvent& e : events)
        if (e.date <= days.back().Date) sorted.push_back(e);
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.date < b.date; });
    // From the newest day back, `after` maps a price through every event after the day.
    PriceMap after;
    auto next = sorted.rbegin();
    std::vector<bool> exDays(out.size(), false);
    for (std::size_t i = out.size(); i-- > 0;) {
        StockDayRecord& d = out[i];
        for (; next != sorted.rend() && next->date > d.Date; ++next) after = after.after(mapOf(*next));
        adjustPrices(d, after, priceDecimals);
        // Events since the previous stored day make this an ex-rights day: its reference price
        // is the previous close carried through them, and its change is measured from that.
        PriceMap toPrevious = after;
        bool exDay = false;
        for (auto e = next; i > 0 && e != sorted.rend() && e->date > days[i - 1].Date; ++e) {
            toPrevious = toPrevious.after(mapOf(*e));
            exDay = true;
        }
        exDays[i] = exDay;
        if (exDay) {
            const double reference = toPrevious(days[i - 1].Close / 1000.0);
            d.RefPrice = static_cast<float>(reference);
            if (reference > 0) d.ChangeRate = static_cast<float>((d.Close / 1000.0 / reference - 1) * 100);
        } else if (d.RefPrice > 0) {
            d.RefPrice = adjustedSingle(d.RefPrice, after);
        }
    }
    rederiveLevelsAcrossEvents(out, exDays);
    return out;
}

}  // namespace hf
