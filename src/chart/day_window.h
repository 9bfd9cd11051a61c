#pragma once

#include <cstdint>
#include <span>

namespace hf {

// The first view of a stock shows at most this many days.
inline constexpr std::int64_t kMaxShownDays = 60;
// The widths the window zooms through (↑ narrower, ↓ wider).
inline constexpr std::int64_t kZoomWidths[] = {20, 30, 40, 60, 90, 120, 180, 240};
inline constexpr std::int64_t kMinShownDays = 20;
inline constexpr std::int64_t kMaxZoomDays = 240;

// A window of days of a day file: records first .. first + shown - 1.
struct DaySpan {
    std::int64_t first = 1;
    std::int64_t shown = 0;

    std::int64_t last() const { return first + shown - 1; }
    bool operator==(const DaySpan&) const = default;
};

// The window of a freshly loaded stock: its newest days (up to width).
DaySpan newestWindow(std::int64_t dayCount, std::int64_t width = kMaxShownDays);
// The window that ends at record last (shows up to width days back from it).
DaySpan windowEndingAt(std::int64_t last, std::int64_t width = kMaxShownDays);
// The window that shows record: the newest window when it holds it, else the window ending at
// it (never shorter than width while the file has that many records).
DaySpan windowHolding(std::int64_t record, std::int64_t dayCount, std::int64_t width = kMaxShownDays);
// One step back (last = first + width / 3 − 1; first + 19 for 60 days) or forward (last = first
// + width + 2 × width / 3 − 1; first + 99 for 60), held inside the file: never past the newest
// record, never ending before record width when the file has width records or more.
DaySpan earlierWindow(std::int64_t windowStart, std::int64_t dayCount, std::int64_t width = kMaxShownDays);
DaySpan laterWindow(std::int64_t windowStart, std::int64_t dayCount, std::int64_t width = kMaxShownDays);

// The next narrower (direction −1) or wider (+1) zoom width from width.
std::int64_t zoomedWidth(std::int64_t width, int direction);
// The window after a zoom to width: the same newest day where the file allows it.
DaySpan zoomedWindow(DaySpan span, std::int64_t dayCount, std::int64_t width);

// The selected day moved by one (direction ±1) within a window; at the window's ends the window
// scrolls by one day while the file has more days that way. Returns the new window and day.
struct CursorMove {
    DaySpan span;
    std::int64_t selected = 0;
    bool operator==(const CursorMove&) const = default;
};
CursorMove moveCursor(DaySpan span, std::int64_t selected, int direction, std::int64_t dayCount, std::int64_t width);

// Horizontal places of a window of width days in the chart area: days are 11400 ÷ width twips
// apart (190 for 60 days); day i's body runs from (i − 1) × s + 85 k to i × s + 25 k and its
// centre line stands at i × s − 40 k, with k = s ÷ 190.
struct DayGeometry {
    explicit DayGeometry(std::int64_t width = kMaxShownDays);
    double spacing;
    double unit;  // spacing / 190

    double left(double i) const { return (i - 1) * spacing + 85 * unit; }
    double right(double i) const { return i * spacing + 25 * unit; }
    double centre(double i) const { return i * spacing - 40 * unit; }
};

// The day (1 .. shownDays) under x twips of the chart area: the band of day i runs from
// (i − 1) × s + 25 k up to i × s + 25 k; left of the first band is day 1, right of the last
// band the last day.
std::int64_t dayIndexAt(double xTwips, std::int64_t shownDays, std::int64_t width = kMaxShownDays);

}  // namespace hf
