#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "store/day_record.h"

namespace hf {

// The bar period of a chart: one bar per trading day, per calendar week (Monday to Sunday) or
// per calendar month.
enum class ChartPeriod { Day, Week, Month };

// Settings and command-line keys ("day", "week", "month") and back; nothing for another text.
std::string_view periodKey(ChartPeriod period);
std::optional<ChartPeriod> periodFromKey(std::string_view key);
// What the chart's period switch shows: "日线", "周线", "月线".
std::string_view periodCaption(ChartPeriod period);
// The next period of the switch: day, week, month, day.
ChartPeriod nextPeriod(ChartPeriod period);

// The period a date (yyyymmdd) falls in: for a week the number of its Monday counted in days,
// for a month year × 12 + month, for a day the date itself. A date that is no calendar day is a
// period of its own.
std::int64_t periodOf(std::int32_t date, ChartPeriod period);

// One bar of a period, from the trading days in it: the open of the first, the highest high,
// the lowest low, the close of the last, volume and amount summed (wide: a month of an index
// exceeds a stored Long), dated by the last trading day.
struct PeriodBar {
    std::int32_t Date = 0;
    std::int32_t Open = 0;
    std::int32_t High = 0;
    std::int32_t Low = 0;
    std::int32_t Close = 0;
    std::int64_t Volume = 0;  // lots
    std::int64_t Amount = 0;  // thousands of yuan
    std::int32_t firstDate = 0;
    std::int32_t dayCount = 0;  // trading days in the bar
    // A day's value stored at its limit (kLongLimit) makes the sum a lower bound.
    bool volumeAtLeast = false;
    bool amountAtLeast = false;
    bool operator==(const PeriodBar&) const = default;
};

// Gathers days, oldest first, into bars of one period; a day of a later period closes the bar
// before it. The newest bar is handed out by finish() as it stands (an unfinished week or
// month is shown as far as its days go).
class PeriodAggregator final {
public:
    explicit PeriodAggregator(ChartPeriod period) : m_period(period) {}
    // The finished bar before day, when day opens a new period.
    std::optional<PeriodBar> add(const StockDayRecord& day);
    std::optional<PeriodBar> finish();

private:
    ChartPeriod m_period;
    std::optional<PeriodBar> m_open;
    std::int64_t m_key = 0;
};

// Every bar of the days (oldest first) for the period; for ChartPeriod::Day one bar per day.
std::vector<PeriodBar> periodBars(std::span<const StockDayRecord> days, ChartPeriod period);

// The bars as day records for the chart, the indicators and the formulas. Volume and amount
// above a Long's range are held at its limit (kLongLimit, shown with "≥"); PeriodBar keeps
// them whole. The derived fields follow the import's rules with bars in the place of days
// (docs/derived-fields.md): RefPrice is the close of the bar before (absent on the first) and
// ChangeRate the change from it, VolumeRatio compares with the five bars before, the
// 焦点/高价/低价 levels and Ed values look over N bars, SignalCode and ReversalCount follow the
// close's crossings of its 10-bar line. The marks of the screening and the import (ScreenMark,
// MarkCode) are the largest of the bar's days, so the bar holding a marked day is marked; the
// signal formula's SignalFlag is a daily value and absent.
std::vector<StockDayRecord> periodRecords(std::span<const StockDayRecord> days, std::span<const PeriodBar> bars);

// The record (1-based) of the bar that holds date: the first dated on or after it, else the
// last; 0 when there is none.
std::int64_t recordHolding(std::span<const StockDayRecord> records, std::int32_t date);

}  // namespace hf
