#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "store/day_record.h"

namespace hf {

// What the derivation of a day needs from each earlier day: the stored prices and volume.
struct PastDay {
    std::int32_t high = 0;
    std::int32_t low = 0;
    std::int32_t close = 0;
    std::int32_t volume = 0;
    float reversalCount = 0;  // carried on from day to day (absent when not above 0)

    static PastDay of(const StockDayRecord& d) { return {d.High, d.Low, d.Close, d.Volume, d.ReversalCount}; }
};

// The longest window a derived field looks back over, today included.
inline constexpr std::size_t kLongestWindow = 30;

// The most calendar days two consecutive trading days of a stock may lie apart for the earlier
// one's prices and volume to count in the later one's windows. No closure of the exchanges
// (Spring Festival, National Day) comes near it; a stock that did not trade for longer (a long
// suspension, or a hole in the data) starts a new history on the day it trades again.
inline constexpr int kLongestBridgedGap = 30;

// Whether the day dated laterDate, following the stock's day dated earlierDate, starts a new
// history: its windows (量比, the N-day levels, ED values, the 10-day line's crossings and the
// reversal count) hold none of the days before it, so those values are absent until enough days
// have followed, as at the start of a file. Its reference price and change still come from the
// previous close. Dates that are no calendar dates never break a history.
bool startsNewHistory(std::int32_t earlierDate, std::int32_t laterDate);

// Fills RefPrice, ChangeRate, VolumeRatio, HighPriceN, FocusPriceN, LowPriceN, EdN,
// SignalCode and ReversalCount of day from its own High, Low, Close and Volume and the days
// before it (oldest first; only the last 29 are looked at). refPrice is the source's own
// reference price where it gives one, else the previous close is used. Fields without enough
// history are absent (store/absent_values.h). Reads nothing else of day and writes no other
// field. The rules are documented in docs/derived-fields.md.
void deriveDayFields(StockDayRecord& day, std::span<const PastDay> before, std::optional<double> refPrice);

// The part of deriveDayFields that fills SignalCode and ReversalCount, alone: the crossings of
// the close and its 10-day focus line. A day whose window did not change still needs it when
// the count carried from the day before did.
void deriveCrossing(StockDayRecord& day, std::span<const PastDay> before);

// The part of deriveDayFields that fills HighPriceN, FocusPriceN, LowPriceN and EdN, alone: the
// adjusted chart view works these out again from adjusted prices.
void derivePriceLevels(StockDayRecord& day, std::span<const PastDay> before);

// A suspected ex-rights day (a move the daily price limit rules out, with no event known): its
// change cannot be known and is stored absent (a quiet NaN in ChangeRate); RefPrice stays the
// previous close.
void markChangeAbsent(StockDayRecord& day);
bool isSuspectedExRightsDay(const StockDayRecord& day);

}  // namespace hf
