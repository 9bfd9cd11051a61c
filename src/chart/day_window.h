#pragma once

#include <cstdint>

namespace hf {

// The chart shows at most this many days of a stock.
inline constexpr std::int64_t kMaxShownDays = 60;

// A window of days of a day file: records first .. first + shown - 1.
struct DaySpan {
    std::int64_t first = 1;
    std::int64_t shown = 0;

    std::int64_t last() const { return first + shown - 1; }
    bool operator==(const DaySpan&) const = default;
};

// The window of a freshly loaded stock: its newest days.
DaySpan newestWindow(std::int64_t dayCount);
// The window that ends at record last (shows up to 60 days back from it).
DaySpan windowEndingAt(std::int64_t last);
// One step back (last = first + 19) or forward (last = first + 99), held inside the file:
// never past the newest record, never ending before record 60 when the file has 60 or more.
DaySpan earlierWindow(std::int64_t windowStart, std::int64_t dayCount);
DaySpan laterWindow(std::int64_t windowStart, std::int64_t dayCount);

// The day (1 .. shownDays) under x twips of the chart area: the band of day i runs from
// (i - 1) × 190 + 25 up to i × 190 + 25; left of the first band is day 1, right of the last
// band the last day.
std::int64_t dayIndexAt(double xTwips, std::int64_t shownDays);

}  // namespace hf
