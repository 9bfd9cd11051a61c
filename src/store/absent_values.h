#pragma once

#include <limits>
#include <optional>

#include "store/day_record.h"

namespace hf {

// Whether a Single field of a stored day holds a value. A derived value that cannot exist
// (the first days of a history, a reference price that is not known) is absent, never 0:
// conditions on it do not hold, lists put it last, screens show "—" and CSV an empty cell.
//
// A field is absent when it holds NaN (how a value is marked absent where 0 could be a real
// value), and, for the fields whose 0 always meant "none" in stored files:
//   RefPrice, HighPriceN, FocusPriceN, LowPriceN  when not above 0 (no price is 0);
//   ChangeRate                                     when RefPrice is absent;
//   EdN                                            when FocusPriceN is absent;
//   VolumeRatio                                    when 0 on a day with volume;
//   ReversalCount                                  when not above 0 (the count starts at 1).
// The other fields (signals, marks, Extra) are absent only as NaN. docs/derived-fields.md.
bool isAbsent(const StockDayRecord& day, float StockDayRecord::*field);

// The value of the field, or nothing when it is absent.
std::optional<float> presentValue(const StockDayRecord& day, float StockDayRecord::*field);

// What a table (screen, panel, command output) shows for an absent value; CSV leaves the cell
// empty instead.
inline constexpr const char* kAbsentText = "—";

// What stands before a Long stored at its limit (atLongLimit): the value is that much or more.
inline constexpr const char* kAtLimitMark = "≥";

// The stored mark of an absent value: a quiet NaN, always with the same bits.
inline constexpr float kAbsentValue = std::numeric_limits<float>::quiet_NaN();

// Marks the field of the day absent (a derivation that knows the value cannot exist, such as
// the change of a day whose reference price is in doubt).
inline void markAbsent(StockDayRecord& day, float StockDayRecord::*field) { day.*field = kAbsentValue; }

}  // namespace hf
