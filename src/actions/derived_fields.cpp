#include "actions/derived_fields.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

#include "store/absent_values.h"

namespace hf {
namespace {

constexpr std::array<std::size_t, 5> kWindows = {3, 6, 10, 20, 30};
constexpr std::size_t kVolumeDays = 5;

struct Levels {
    float* high;
    float* focus;
    float* low;
    float* ed;
};

std::array<Levels, 5> levelsOf(StockDayRecord& d) {
    return {{{&d.HighPrice3, &d.FocusPrice3, &d.LowPrice3, &d.Ed3},
             {&d.HighPrice6, &d.FocusPrice6, &d.LowPrice6, &d.Ed6},
             {&d.HighPrice10, &d.FocusPrice10, &d.LowPrice10, &d.Ed10},
             {&d.HighPrice20, &d.FocusPrice20, &d.LowPrice20, &d.Ed20},
             {&d.HighPrice30, &d.FocusPrice30, &d.LowPrice30, &d.Ed30}}};
}

double yuan(std::int64_t thousandths) { return static_cast<double>(thousandths) / 1000.0; }

}  // namespace

void deriveDayFields(StockDayRecord& day, std::span<const PastDay> before, std::optional<double> refPrice) {
    if (before.size() > kLongestWindow - 1) before = before.last(kLongestWindow - 1);

    // The change is worked out from the reference price itself, not from its Single: a close
    // equal to the previous close is a change of exactly 0. A reference price that is not the
    // previous close comes as the Single it is stored as, so a stored day derived again gives
    // the same bits.
    const double reference = refPrice ? *refPrice : before.empty() ? 0.0 : yuan(before.back().close);
    day.RefPrice = static_cast<float>(reference);
    day.ChangeRate = reference > 0 ? static_cast<float>((yuan(day.Close) / reference - 1.0) * 100.0) : 0.0f;

    // Without a ratio, 0 reads as absent on a day with volume; a day without volume would read
    // as a real 0, so there the ratio is marked absent explicitly.
    day.VolumeRatio = 0;
    std::int64_t sum = 0;
    if (before.size() >= kVolumeDays)
        for (const PastDay& p : before.last(kVolumeDays)) sum += p.volume;
    if (sum > 0)
        day.VolumeRatio = static_cast<float>(static_cast<double>(day.Volume) * kVolumeDays / static_cast<double>(sum));
    else if (day.Volume <= 0)
        markAbsent(day, &StockDayRecord::VolumeRatio);

    derivePriceLevels(day, before);
    deriveCrossing(day, before);
}

namespace {

constexpr std::size_t kCrossingLine = 10;

// Which side of its 10-day line a close lies on: 10 × close against the sum of the 10 closes,
// in whole thousandths, so that no rounding decides a crossing. 1 above, -1 below, 0 on it.
int sideOfLine(std::int64_t close, std::int64_t sumOfCloses) {
    const std::int64_t scaled = close * static_cast<std::int64_t>(kCrossingLine);
    return (scaled > sumOfCloses) - (scaled < sumOfCloses);
}

}  // namespace

void deriveCrossing(StockDayRecord& day, std::span<const PastDay> before) {
    day.SignalCode = 0;
    day.ReversalCount = 0;  // absent until the line exists
    if (before.size() < kCrossingLine - 1) return;
    std::int64_t sum = day.Close;
    for (const PastDay& p : before.last(kCrossingLine - 1)) sum += p.close;
    if (before.size() < kCrossingLine) {
        day.ReversalCount = 1;  // the line's first day starts the first count
        return;
    }
    const PastDay& previous = before.back();
    const std::int64_t previousSum = sum - day.Close + before[before.size() - kCrossingLine].close;
    const int yesterday = sideOfLine(previous.close, previousSum), today = sideOfLine(day.Close, sum);
    if (yesterday <= 0 && today > 0)
        day.SignalCode = 1;
    else if (yesterday >= 0 && today < 0)
        day.SignalCode = 2;
    if (day.SignalCode != 0)
        day.ReversalCount = 1;
    else if (previous.reversalCount > 0)
        day.ReversalCount = previous.reversalCount + 1;
    // Otherwise the count before is not known (days stored before counts existed): absent
    // until the next crossing.
}

void derivePriceLevels(StockDayRecord& day, std::span<const PastDay> before) {
    if (before.size() > kLongestWindow - 1) before = before.last(kLongestWindow - 1);
    // One walk back over the earlier days serves every window: the extremes and the sum of
    // closes grow with each day and are taken as each window is complete.
    auto levels = levelsOf(day);
    std::int32_t high = day.High, low = day.Low;
    std::int64_t closes = day.Close;
    std::size_t days = 1;
    auto earlier = before.rbegin();
    for (std::size_t k = 0; k < kWindows.size(); ++k) {
        const std::size_t n = kWindows[k];
        const Levels& l = levels[k];
        for (; days < n && earlier != before.rend(); ++days, ++earlier) {
            high = std::max(high, earlier->high);
            low = std::min(low, earlier->low);
            closes += earlier->close;
        }
        if (days < n) {
            *l.high = *l.focus = *l.low = *l.ed = 0;
            continue;
        }
        const double focus = static_cast<double>(closes) / static_cast<double>(n) / 1000.0;
        *l.high = static_cast<float>(yuan(high));
        *l.low = static_cast<float>(yuan(low));
        *l.focus = static_cast<float>(focus);
        *l.ed = focus > 0 ? static_cast<float>((yuan(day.Close) / focus - 1.0) * 100.0) : 0.0f;
    }
}

namespace {

std::optional<std::chrono::sys_days> calendarDay(std::int32_t date) {
    using namespace std::chrono;
    const year_month_day ymd{year{date / 10000}, month{static_cast<unsigned>(date / 100 % 100)},
                             day{static_cast<unsigned>(date % 100)}};
    if (date <= 0 || !ymd.ok()) return std::nullopt;
    return sys_days{ymd};
}

}  // namespace

bool startsNewHistory(std::int32_t earlierDate, std::int32_t laterDate) {
    const auto earlier = calendarDay(earlierDate), later = calendarDay(laterDate);
    return earlier && later && (*later - *earlier).count() > kLongestBridgedGap;
}

void markChangeAbsent(StockDayRecord& day) { markAbsent(day, &StockDayRecord::ChangeRate); }

bool isSuspectedExRightsDay(const StockDayRecord& day) {
    return !isAbsent(day, &StockDayRecord::RefPrice) && std::isnan(day.ChangeRate);
}

}  // namespace hf
