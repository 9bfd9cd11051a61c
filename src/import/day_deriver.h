#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "actions/derived_fields.h"
#include "import/price_limit.h"
#include "store/day_record.h"
#include "store/events_file.h"

namespace hf {

// What the derivation of a stock's days knows of the stock besides its days.
struct StockEventContext {
    std::span<const ExRightsEvent> events;  // this stock's, in date order
    Market market = Market::Shanghai;
    std::string code;
    bool riskWarning = false;  // named ST
};

// Walks one stock's days in date order, stored and new alike, and derives the fields of the
// days it is asked to. It keeps the last 29 days' prices, carried through every ex-rights event
// met (forward-adjusted to the newest basis), so the levels of a day after an event are taken
// over prices of one basis. An event counts on the first day of the stock dated on or after it
// (a stock suspended on its ex-date takes it on the day it trades again).
//
// The event of a day: a known one (events file) or, failing that, the one a reference price of
// the source implies (below the previous close). On a day with a known event, RefPrice is the
// exchange's reference price and ChangeRate the change from it. A day with neither, whose move
// from the previous close the daily price limit rules out, is a suspected ex-rights day: its
// change is absent (markChangeAbsent). The first five days of a file are never suspected.
//
// A day after a gap too long to bridge (startsNewHistory) drops the days kept before it: its
// windows start afresh, as at the start of a file.
class DayDeriver final {
public:
    // firstPosition: how many days of the file come before the first day taken.
    DayDeriver(const StockEventContext& context, std::int64_t firstPosition);

    // The close (thousandths) of the last day taken, as stored; 0 before the first.
    std::int32_t previousClose() const { return m_previousClose; }

    // Which derived fields of a day taken are filled: all of them, only the crossings of the
    // close and its 10-day line (SignalCode, ReversalCount: a count that carries on from
    // days derived again), or none (the day is taken as it is).
    enum class Fields { All, Crossing, None };

    // Takes the next day. sourceRef is a reference price the source gave for it (or, for a
    // stored day, its stored RefPrice where that is not the previous close).
    void take(StockDayRecord& day, std::optional<float> sourceRef, Fields fields);

private:
    // Applies the known events due on a day dated date; returns the reference price they give
    // the previous close, when there are any.
    std::optional<double> applyKnownEvents(std::int32_t date);
    void carryPast(const ExRightsEvent& event);
    bool suspected(const StockDayRecord& day) const;

    std::span<const ExRightsEvent> m_events;
    std::size_t m_nextEvent = 0;
    Market m_market;
    std::string m_code;
    bool m_riskWarning;
    std::vector<PastDay> m_past;  // the newest last, at most kLongestWindow − 1 used
    std::int32_t m_previousDate = 0;
    std::int32_t m_previousClose = 0;
    std::int64_t m_position;
};

// The stored RefPrice of a day when it is not simply the close before it: a source's or an
// event's reference price, which a later derivation keeps.
std::optional<float> storedReference(const StockDayRecord& day, std::int32_t previousClose);

}  // namespace hf
