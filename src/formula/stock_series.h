#pragma once

#include <cstddef>
#include <span>

#include "formula/column_eval.h"
#include "store/day_record.h"
#include "store/events_file.h"

namespace hf {

// Whether a stored derived field exists on a day, from the day's position in its file (0 for
// the first day) and the record: an N-day field from the N-th day on, the volume ratio from the
// sixth (it needs five earlier days), the reference price and change from the second day, or
// on the first when the source gave a reference price. Before that the store holds a 0 that
// is no value.
bool storedFieldPresent(InputField field, std::size_t dayIndex, const StockDayRecord& day);

// The series of a stock's days as formulas read them: prices and levels in yuan, volume in lots,
// amount in yuan, derived fields absent (NaN) where storedFieldPresent says so. firstIndex is
// the position in the day file of days[0] (days may be the file's newest days only).
class StockSeries final : public SeriesSource {
public:
    StockSeries(std::span<const StockDayRecord> days, std::size_t firstIndex) : m_days(days), m_first(firstIndex) {}
    std::size_t days() const override { return m_days.size(); }
    Series field(InputField field) const override;

private:
    std::span<const StockDayRecord> m_days;
    std::size_t m_first;
};

// The days a formula sees for a stock: forward-adjusted (前复权) through the stock's ex-rights
// events when it has any, so that an ex-rights day is no crash; as stored otherwise. Screening,
// the chart's formula lines and the command line all take their days from here.
std::vector<StockDayRecord> formulaDays(std::span<const StockDayRecord> stored, std::span<const ExRightsEvent> events);

// Records an adjusted evaluation needs before its first day so that every day from there on
// reads as in a whole-file evaluation: the levels after an event are worked out again over 30
// days, and an ex-rights day takes the close before it.
inline constexpr std::size_t kAdjustmentMargin = 31;

}  // namespace hf
