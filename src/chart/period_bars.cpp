/*
 * Groups daily records into weekly or monthly bars and turns those bars back into day records.
 * periodOf maps a date to a period key. PeriodAggregator takes days oldest first, keeps one open
 * bar, and hands back the previous bar when a day's key changes; finish releases the last bar, and
 * periodBars drives the aggregator over a whole span. periodRecords walks the bars in step with
 * the same days, using each bar's dayCount to find its own days, and derives the dependent fields
 * from the bars before it. recordHolding finds a date's bar by binary search.
 */
#include "chart/period_bars.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "actions/derived_fields.h"
#include "store/absent_values.h"

namespace hf {

// Day breaks out of the switch to the shared return below, so every path yields a text.
std::string_view periodKey(ChartPeriod period) {
    switch (period) {
        case ChartPeriod::Week:
            return "week";
        case ChartPeriod::Month:
            return "month";
        case ChartPeriod::Day:
            break;
    }
    return "day";
}

// Only an exact match with one of the three keys is accepted; any other text gives nothing.
std::optional<ChartPeriod> periodFromKey(std::string_view key) {
    for (ChartPeriod p : {ChartPeriod::Day, ChartPeriod::Week, ChartPeriod::Month})
        if (periodKey(p) == key) return p;
    return std::nullopt;
}

std::string_view periodCaption(ChartPeriod period) {
    switch (period) {
        case ChartPeriod::Week:
            return "周线";
        case ChartPeriod::Month:
            return "月线";
        case ChartPeriod::Day:
            break;
    }
    return "日线";
}

// Cycles day → week → month → day; Month falls to the last branch.
ChartPeriod nextPeriod(ChartPeriod period) {
    return period == ChartPeriod::Day    ? ChartPeriod::Week
           : period == ChartPeriod::Week ? ChartPeriod::Month
                                         : ChartPeriod::Day;
}

namespace {

// Keys of dates that are no calendar day lie above every real period's key.
constexpr std::int64_t kNoCalendarDay = std::int64_t{1} << 40;

}  // namespace

std::int64_t periodOf(std::int32_t date, ChartPeriod period) {
    using namespace std::chrono;
    // Splits yyyymmdd; for example, 20240315 gives year 2024, month 3, day 15.
    const year_month_day ymd{year{date / 10000}, month{static_cast<unsigned>(date / 100 % 100)},
                             day{static_cast<unsigned>(date % 100)}};
    if (period == ChartPeriod::Day) return date;
    // An invalid or non-positive date is offset by 2^40, so it forms a period of its own far above
    // any real week or month key.
    if (date <= 0 || !ymd.ok()) return kNoCalendarDay + date;
    // For example, 20240315 gives 2024 × 12 + 3 = 24291.
    if (period == ChartPeriod::Month) return std::int64_t{date / 10000} * 12 + date / 100 % 100;
    // 1970-01-01 was a Thursday: days since then plus 3 count from a Monday.
    const std::int64_t days = sys_days{ymd}.time_since_epoch().count() + 3;
    // The double modulo keeps the weekday in 0..6 for dates before 1970, where % yields negatives.
    // The key is the week's Monday count in this shifted scale.
    const std::int64_t weekday = ((days % 7) + 7) % 7;
    return days - weekday;
}

std::optional<PeriodBar> PeriodAggregator::add(const StockDayRecord& day) {
    const std::int64_t key = periodOf(day.Date, m_period);
    std::optional<PeriodBar> finished;
    // A day of a new period closes the open bar. For Day, every record closes the one before, so
    // two records with the same date still make two bars.
    if (m_open && (key != m_key || m_period == ChartPeriod::Day)) finished = std::exchange(m_open, std::nullopt);
    if (!m_open) {
        m_key = key;
        // The open, the first high and low, and firstDate come from the first day; volume, amount
        // and dayCount start at 0 and are added below.
        m_open = PeriodBar{day.Date, day.Open, day.High, day.Low, day.Close, 0, 0, day.Date, 0};
    }
    PeriodBar& bar = *m_open;
    // The date follows the latest day added, so an unfinished bar carries its newest day so far.
    bar.Date = day.Date;
    bar.High = std::max(bar.High, day.High);
    bar.Low = std::min(bar.Low, day.Low);
    bar.Close = day.Close;
    bar.Volume += day.Volume;
    bar.Amount += day.Amount;
    ++bar.dayCount;
    // Once any day sits at kLongLimit, the flag stays set for the rest of the bar.
    bar.volumeAtLeast = bar.volumeAtLeast || atLongLimit(day.Volume);
    bar.amountAtLeast = bar.amountAtLeast || atLongLimit(day.Amount);
    return finished;
}

// Yields nothing when no day has been added since the last bar was taken, and leaves the
// aggregator empty.
std::optional<PeriodBar> PeriodAggregator::finish() { return std::exchange(m_open, std::nullopt); }

std::vector<PeriodBar> periodBars(std::span<const StockDayRecord> days, ChartPeriod period) {
    std::vector<PeriodBar> bars;
    PeriodAggregator gather(period);
    for (const StockDayRecord& d : days)
        if (auto bar = gather.add(d)) bars.push_back(*bar);
    if (auto bar = gather.finish()) bars.push_back(*bar);
    return bars;
}

namespace {

// Caps the wide sum at kLongLimit so that it fits the stored 32-bit field.
std::int32_t heldAtLimit(std::int64_t value) {
    return static_cast<std::int32_t>(std::min<std::int64_t>(value, kLongLimit));
}

// The largest marker of the days (absent ones, NaN, left out); 0 when none has one.
float strongest(std::span<const StockDayRecord> days, float StockDayRecord::*marker) {
    // Starting at 0 means negative markers count as none, and a NaN marker fails the comparison
    // and is skipped.
    float most = 0;
    for (const StockDayRecord& d : days)
        if (d.*marker > most) most = d.*marker;
    return most;
}

}  // namespace

std::vector<StockDayRecord> periodRecords(std::span<const StockDayRecord> days, std::span<const PeriodBar> bars) {
    std::vector<StockDayRecord> records;
    records.reserve(bars.size());
    std::vector<PastDay> before;
    before.reserve(bars.size());
    // first is the index in days of the current bar's first day. Each bar's dayCount slices the
    // next days off, so the bars must come from these same days in order.
    std::size_t first = 0;
    for (const PeriodBar& bar : bars) {
        const auto own = days.subspan(first, static_cast<std::size_t>(bar.dayCount));
        first += own.size();
        StockDayRecord r;
        r.Date = bar.Date;
        r.Open = bar.Open;
        r.High = bar.High;
        r.Low = bar.Low;
        r.Close = bar.Close;
        r.Volume = heldAtLimit(bar.Volume);
        r.Amount = heldAtLimit(bar.Amount);
        // The import's rules, with bars for days: the change from the bar before, the volume
        // ratio over five bars, the levels over N bars, the crossings of the 10-bar line.
        deriveDayFields(r, before, std::nullopt);
        // Marked absent after deriving, so the bar never carries a daily signal flag.
        markAbsent(r, &StockDayRecord::SignalFlag);
        for (float StockDayRecord::*m : {&StockDayRecord::MarkCode, &StockDayRecord::ScreenMark})
            r.*m = strongest(own, m);
        records.push_back(r);
        // Pushed only after this bar's fields are derived, so a bar never counts itself.
        before.push_back(PastDay::of(r));
    }
    return records;
}

std::int64_t recordHolding(std::span<const StockDayRecord> records, std::int32_t date) {
    if (records.empty()) return 0;
    const auto it = std::lower_bound(records.begin(), records.end(), date,
                                     [](const StockDayRecord& r, std::int32_t d) { return r.Date < d; });
    // A date after the newest bar falls to the last record. For example, with bars dated 20240105
    // and 20240112, date 20240108 gives 2, and date 20240120 also gives 2.
    if (it == records.end()) return static_cast<std::int64_t>(records.size());
    return static_cast<std::int64_t>(it - records.begin()) + 1;
}

}  // namespace hf
