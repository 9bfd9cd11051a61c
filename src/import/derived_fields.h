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

// Fills RefPrice, ChangeRate, VolumeRatio, HighPriceN, FocusPriceN, LowPriceN, EdN,
// SignalCode and ReversalCount of day from its own High, Low, Close and Volume and the days
// before it (oldest first; only the last 29 are looked at). refPrice is the source's own
// reference price where it gives one, else the previous close is used. Fields without enough
// history are absent (store/absent_values.h). Reads nothing else of day and writes no other
// field. The rules are documented in docs/derived-fields.md.
void deriveDayFields(StockDayRecord& day, std::span<const PastDay> before, std::optional<float> refPrice);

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
