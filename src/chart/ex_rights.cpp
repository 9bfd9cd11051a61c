/*
 * Forward-adjusts day records for ex-rights events so that older prices line up with the newest
 * ones. Each event becomes a linear price map p → scale × p + shift. forwardAdjusted walks the
 * days from newest to oldest, composing the maps of every event dated after the day and applying
 * the result to the four stored prices and the fifteen level prices. A day reached by an event
 * since the previous stored day gets its RefPrice and ChangeRate recomputed from that previous
 * close carried through the events. impliedEvent derives a pure transfer event from a gap between
 * a stored close and a given pre-close.
 */
#include "chart/ex_rights.h"

#include <algorithm>
#include <cmath>

namespace hf {
namespace {

// p → scale × p + shift.
struct PriceMap {
    // The defaults give the identity map, so a map composed from no events leaves prices
    // unchanged.
    double scale = 1;
    double shift = 0;

    double operator()(double p) const { return scale * p + shift; }
    // This map applied after the event's own map.
    PriceMap after(const PriceMap& first) const { return {scale * first.scale, scale * first.shift + shift}; }
};

// All ratios are per share: (p − cash + rightsPrice × rights) ÷ (1 + bonus + transfer + rights).
// For example, cash 5 per 10 and transfer 10 per 10 give a divisor of 2, a scale of 0.5 and a
// shift of −0.25, so a close of 20 maps to 9.75.
PriceMap mapOf(const ExRightsEvent& e) {
    const double rights = e.rightsPer10 / 10;
    const double divisor = 1 + e.bonusPer10 / 10 + e.transferPer10 / 10 + rights;
    return {1 / divisor, (e.rightsPrice * rights - e.cashPer10 / 10) / divisor};
}

std::int32_t adjustedLong(std::int32_t thousandths, const PriceMap& m) {
    // Rounds to the nearest integer instead of truncating toward zero.
    return static_cast<std::int32_t>(std::lround(m(thousandths)));
}

float adjustedSingle(float yuan, const PriceMap& m) { return static_cast<float>(m(yuan)); }

void adjustPrices(StockDayRecord& d, const PriceMap& m) {
    d.Open = adjustedLong(d.Open, m);
    d.High = adjustedLong(d.High, m);
    d.Low = adjustedLong(d.Low, m);
    d.Close = adjustedLong(d.Close, m);
    for (float* level : {&d.HighPrice3, &d.FocusPrice3, &d.LowPrice3, &d.HighPrice6, &d.FocusPrice6, &d.LowPrice6,
                         &d.HighPrice10, &d.FocusPrice10, &d.LowPrice10, &d.HighPrice20, &d.FocusPrice20, &d.LowPrice20,
                         &d.HighPrice30, &d.FocusPrice30, &d.LowPrice30})
        *level = adjustedSingle(*level, m);
}

}  // namespace

// The price the previous close maps to once the event takes effect.
double exRightsReferencePrice(double previousClose, const ExRightsEvent& event) { return mapOf(event)(previousClose); }

std::optional<ExRightsEvent> impliedEvent(std::string code, std::int32_t date, double previousClose, double preClose) {
    // Written as !(x > 0) so that NaN is refused along with zero and negatives; infinities are
    // refused too.
    if (!(previousClose > 0) || !(preClose > 0) || !std::isfinite(previousClose) || !std::isfinite(preClose))
        return std::nullopt;
    // Closes that agree to the cent count as no event; for example, 10.004 and 10.0 both round to
    // 1000.
    if (std::lround(previousClose * 100) == std::lround(preClose * 100)) return std::nullopt;
    ExRightsEvent e;
    e.code = std::move(code);
    e.date = date;
    // previous close ÷ (1 + transfer ratio) = pre-close
    e.transferPer10 = (previousClose / preClose - 1) * 10;
    return e;
}

std::vector<StockDayRecord> forwardAdjusted(std::span<const StockDayRecord> days,
                                            std::span<const ExRightsEvent> events) {
    std::vector<StockDayRecord> out(days.begin(), days.end());
    std::vector<ExRightsEvent> sorted(events.begin(), events.end());
    // Sorted oldest first, so the reverse iterator meets the newest event first while the days are
    // walked backwards.
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.date < b.date; });
    // From the newest day back, `after` maps a price through every event after the day.
    PriceMap after;
    auto next = sorted.rbegin();
    // Counts i down from size to 0; the post-decrement test avoids the unsigned wrap a `>= 0` test
    // would hit.
    for (std::size_t i = out.size(); i-- > 0;) {
        StockDayRecord& d = out[i];
        // Only events dated after the day apply, since a day on its event's date already trades
        // ex-rights. Each newly met, older event is composed to run before the ones already held,
        // so a price passes through the events in date order.
        for (; next != sorted.rend() && next->date > d.Date; ++next) after = after.after(mapOf(*next));
        adjustPrices(d, after);
        // Events since the previous stored day make this an ex-rights day: its reference price
        // is the previous close carried through them, and its change is measured from that.
        PriceMap toPrevious = after;
        bool exDay = false;
        // These are the events after the previous stored day and not after this one, since the
        // later ones were consumed above. The first day (i == 0) is never an ex-rights day.
        for (auto e = next; i > 0 && e != sorted.rend() && e->date > days[i - 1].Date; ++e) {
            toPrevious = toPrevious.after(mapOf(*e));
            exDay = true;
        }
        if (exDay) {
            // The previous close is read unadjusted from days, converted from thousandths to yuan,
            // then mapped through this day's events and every later one.
            const double reference = toPrevious(days[i - 1].Close / 1000.0);
            d.RefPrice = static_cast<float>(reference);
            // A non-positive reference leaves ChangeRate as stored, avoiding a division by zero or
            // a flipped sign.
            if (reference > 0) d.ChangeRate = static_cast<float>((d.Close / 1000.0 / reference - 1) * 100);
        } else {
            // Other days keep their own RefPrice, mapped through the same events as their prices.
            d.RefPrice = adjustedSingle(d.RefPrice, after);
        }
    }
    return out;
}

}  // namespace hf
