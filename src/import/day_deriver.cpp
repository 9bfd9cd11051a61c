/*
 * Carries one stock's kept prices through ex-rights events as days are taken, and picks each day's
 * reference price before its fields are derived. take first applies the known events due by the
 * day's date; failing those, it asks impliedEvent about the source's reference. Either way
 * carryPast rescales m_past. take then resets the windows after an unbridgeable gap, derives the
 * fields and records the day as the new previous close, so days must come in date order.
 */
#include "import/day_deriver.h"

#include <cmath>

#include "actions/ex_rights.h"

namespace hf {

DayDeriver::DayDeriver(const StockEventContext& context, std::int64_t firstPosition)
    : m_events(context.events),
      m_market(context.market),
      m_code(context.code),
      m_riskWarning(context.riskWarning),
      m_position(firstPosition) {
    // Twice the longest window lets take trim the history in one bulk erase now and then, rather
    // than erasing a day on every call.
    m_past.reserve(2 * kLongestWindow);
}

std::optional<double> DayDeriver::applyKnownEvents(std::int32_t date) {
    std::optional<double> reference;
    // m_nextEvent only moves forward, so each event is applied once. Several events due by one day
    // compound: each takes the reference the one before it produced as its base.
    for (; m_nextEvent < m_events.size() && m_events[m_nextEvent].date <= date; ++m_nextEvent) {
        const ExRightsEvent& e = m_events[m_nextEvent];
        // An event before the first day taken has no previous day to act on here.
        if (m_past.empty() || e.date <= m_previousDate) continue;
        const double base = reference.value_or(m_previousClose / 1000.0);
        const double next = exRightsReferencePrice(base, e);
        // Cash at or above the price is no event a price can go through.
        if (!(next > 0) || !std::isfinite(next)) continue;
        reference = next;
        carryPast(e);
    }
    return reference;
}

void DayDeriver::carryPast(const ExRightsEvent& event) {
    auto carried = [&](std::int32_t thousandths) {
        return static_cast<std::int32_t>(std::lround(exRightsReferencePrice(thousandths / 1000.0, event) * 1000.0));
    };
    for (PastDay& p : m_past) {
        p.high = carried(p.high);
        p.low = carried(p.low);
        p.close = carried(p.close);
    }
}

bool DayDeriver::suspected(const StockDayRecord& day) const {
    if (m_position < unlimitedFirstDays(m_market) || m_previousClose <= 0) return false;
    // Only a day whose RefPrice equals the previous close exactly as a float is judged; a day
    // carrying any other reference is never suspected.
    if (day.RefPrice != static_cast<float>(m_previousClose / 1000.0)) return false;
    const auto limit = dailyPriceLimit({m_market, m_code, m_riskWarning}, day.Date);
    return limit && beyondPriceLimit(m_previousClose, day.Close, *limit);
}

void DayDeriver::take(StockDayRecord& day, std::optional<float> sourceRef, Fields fields) {
    const std::optional<double> known = applyKnownEvents(day.Date);
    bool implied = false;
    if (!known && sourceRef && !m_past.empty())
        if (auto e = impliedEvent(m_code, day.Date, m_previousClose / 1000.0, *sourceRef)) {
            carryPast(*e);
            implied = true;
        }
    std::optional<double> ref;
    if (known)
        ref = static_cast<float>(*known);
    else if (sourceRef)
        ref = *sourceRef;
    if (!m_past.empty() && startsNewHistory(m_previousDate, day.Date)) {
        // The change still runs from the close before the gap (carried through its events);
        // the windows start afresh with this day.
        if (!ref) ref = m_past.back().close / 1000.0;
        m_past.clear();
    }
    if (fields == Fields::All) {
        deriveDayFields(day, m_past, ref);
        if (!known && !implied && suspected(day)) markChangeAbsent(day);
    } else if (fields == Fields::Crossing) {
        deriveCrossing(day, m_past);
    }
    // On reaching 2·kLongestWindow days, only the newest kLongestWindow − 1 are kept; with the day
    // pushed next that makes kLongestWindow.
    if (m_past.size() >= 2 * kLongestWindow) m_past.erase(m_past.begin(), m_past.end() - (kLongestWindow - 1));
    m_past.push_back(PastDay::of(day));
    m_previousDate = day.Date;
    m_previousClose = day.Close;
    ++m_position;
}

// E.g. previous close 10500 gives 10.5f: a RefPrice of 10.5 yields nullopt, 10.2 yields 10.2, and
// 0 or NaN also yield nullopt.
std::optional<float> storedReference(const StockDayRecord& day, std::int32_t previousClose) {
    const float asPrevious = previousClose > 0 ? static_cast<float>(previousClose / 1000.0) : 0.0f;
    if (day.RefPrice != 0 && day.RefPrice != asPrevious && !std::isnan(day.RefPrice)) return day.RefPrice;
    return std::nullopt;
}

}  // namespace hf
