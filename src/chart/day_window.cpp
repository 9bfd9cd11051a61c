#include "chart/day_window.h"

#include <algorithm>
#include <cmath>

namespace hf {
namespace {

DaySpan clampedWindow(std::int64_t last, std::int64_t dayCount) {
    if (last > dayCount) last = dayCount;
    if (dayCount >= kMaxShownDays && last < kMaxShownDays) last = kMaxShownDays;
    if (dayCount < kMaxShownDays) last = dayCount;
    return windowEndingAt(last);
}

}  // namespace

DaySpan newestWindow(std::int64_t dayCount) { return windowEndingAt(std::max<std::int64_t>(dayCount, 0)); }

DaySpan windowEndingAt(std::int64_t last) {
    const std::int64_t shown = std::min(last, kMaxShownDays);
    return DaySpan{last - shown + 1, shown};
}

DaySpan earlierWindow(std::int64_t windowStart, std::int64_t dayCount) {
    return clampedWindow(windowStart + 19, dayCount);
}

DaySpan laterWindow(std::int64_t windowStart, std::int64_t dayCount) {
    return clampedWindow(windowStart + 99, dayCount);
}

std::int64_t dayIndexAt(double xTwips, std::int64_t shownDays) {
    const auto x = static_cast<std::int64_t>(std::llround(xTwips));
    // Int((x - 25) / 190) + 1 with Int rounding down, also for x left of 25.
    std::int64_t index = static_cast<std::int64_t>(std::floor(static_cast<double>(x - 25) / 190.0)) + 1;
    if (index > shownDays) index = shownDays;
    if (index < 1) index = 1;
    return index;
}

}  // namespace hf
