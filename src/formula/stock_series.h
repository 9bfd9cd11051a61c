#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "formula/column_eval.h"
#include "store/day_record.h"
#include "store/events_file.h"

namespace hf {

// Whether a field of a day holds a value: prices, volume, amount and date always; a stored
// derived field unless the store's absent rule (isAbsent) says it cannot exist on that day.
bool fieldPresent(InputField field, const StockDayRecord& day);

// The series of a stock's days as formulas read them: prices and levels in yuan, volume in lots,
// amount in yuan, absent fields undefined (NaN). days may be forward-adjusted copies of stored;
// a derived field is then absent where it is absent in either (an adjusted 0 is no longer 0).
// Without stored the days are taken as stored.
class StockSeries final : public SeriesSource {
public:
    explicit StockSeries(std::span<const StockDayRecord> days, std::span<const StockDayRecord> stored = {})
        : m_days(days), m_stored(stored.empty() ? days : stored) {}
    std::size_t days() const override { return m_days.size(); }
    Series field(InputField field) const override;

private:
    std::span<const StockDayRecord> m_days;
    std::span<const StockDayRecord> m_stored;
};

// The series of days as stored (StockDayRecord::kSize bytes each, not adjusted), read straight
// from the stored bytes: the columns of prices, volume, amount and date without decoding whole
// records, which a screening run over a whole market would otherwise spend most of its
// evaluation on. Every value is the one StockSeries gives for the decoded days.
class StoredDaysSeries final : public SeriesSource {
public:
    explicit StoredDaysSeries(std::span<const std::byte> records);
    std::size_t days() const override { return m_days; }
    Series field(InputField field) const override;

private:
    std::span<const std::byte> m_records;
    std::size_t m_days;
    // The decoded days, made the first time a derived field is asked for.
    mutable std::vector<StockDayRecord> m_decoded;
};

// The days a formula sees for a stock: forward-adjusted (前复权) through the stock's ex-rights
// events when it has any, so that an ex-rights day is no crash; as stored otherwise. Screening,
// the chart's formula lines and the command line all take their days from here. The adjusted
// prices are those of the chart's adjusted view: rounded half away from zero on their exact
// decimal to the places the code's prices are shown with (priceDecimals: cents for a stock,
// thousandths for a fund), so a formula reads the prices the user sees.
std::vector<StockDayRecord> formulaDays(std::span<const StockDayRecord> stored, std::span<const ExRightsEvent> events,
                                        int priceDecimals);

// Records an adjusted evaluation needs before its first day so that every day from there on
// reads as in a whole-file evaluation: the levels after an event are worked out again over 30
// days, and an ex-rights day takes the close before it.
inline constexpr std::size_t kAdjustmentMargin = 31;

}  // namespace hf
