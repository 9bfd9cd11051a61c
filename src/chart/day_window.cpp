/*
 * Works out which run of a stock's records a chart window shows, as a 1-based first record and a
 * count. It covers how the window moves when scrolled, zoomed or stepped by the cursor, and which
 * day an x position in twips falls on. A window ends at a record and holds up to width days, so a
 * file shorter than the width is shown whole. The scroll and zoom functions pass through
 * clampedWindow, which keeps a full window inside the file.
 */
#include "chart/day_window.h"

#include <algorithm>
#include <cmath>

namespace hf {
namespace {

DaySpan clampedWindow(std::int64_t last, std::int64_t dayCount, std::int64_t width) {
    // With 100 days and width 60, an end of 30 becomes 60 (records 1 to 60). An end of 130 becomes
    // 100, and a 40-day file always ends at 40.
    if (last > dayCount) last = dayCount;
    if (dayCount >= width && last < width) last = width;
    if (dayCount < width) last = dayCount;
    return windowEndingAt(last, width);
}

}  // namespace

DaySpan newestWindow(std::int64_t dayCount, std::int64_t width) {
    return windowEndingAt(std::max<std::int64_t>(dayCount, 0), width);
}

DaySpan windowEndingAt(std::int64_t last, std::int64_t width) {
    const std::int64_t shown = std::min(last, width);
    // An end of 100 with width 60 gives {41, 60}, and an end of 30 gives {1, 30}.
    return DaySpan{last - shown + 1, shown};
}

DaySpan windowHolding(std::int64_t record, std::int64_t dayCount, std::int64_t width) {
    const DaySpan newest = newestWindow(dayCount, width);
    // A record already in the newest window keeps that window. An older one ends the window at the
    // record, but no earlier than min(width, dayCount), so the window stays full.
    if (record >= newest.first) return newest;
    return windowEndingAt(std::max(record, std::min(width, dayCount)), width);
}

DaySpan earlierWindow(std::int64_t windowStart, std::int64_t dayCount, std::int64_t width) {
    // The start moves back about two thirds of a width: start 41 with width 60 ends at 60, giving
    // first 1.
    return clampedWindow(windowStart + width / 3 - 1, dayCount, width);
}

DaySpan laterWindow(std::int64_t windowStart, std::int64_t dayCount, std::int64_t width) {
    // The start moves forward about two thirds of a width: start 41 with width 60 ends at 140,
    // clamped to the day count.
    return clampedWindow(windowStart + width + 2 * width / 3 - 1, dayCount, width);
}

std::int64_t zoomedWidth(std::int64_t width, int direction) {
    const std::span<const std::int64_t> widths(kZoomWidths);
    if (direction < 0) {
        // Gives the next smaller width for a negative direction and the next larger otherwise,
        // staying at the end of kZoomWidths. This takes kZoomWidths to be ascending.
        for (auto it = widths.rbegin(); it != widths.rend(); ++it)
            if (*it < width) return *it;
        return widths.front();
    }
    for (std::int64_t w : widths)
        if (w > width) return w;
    return widths.back();
}

DaySpan zoomedWindow(DaySpan span, std::int64_t dayCount, std::int64_t width) {
    return clampedWindow(std::max<std::int64_t>(span.last(), 1), dayCount, width);
}

CursorMove moveCursor(DaySpan span, std::int64_t selected, int direction, std::int64_t dayCount, std::int64_t width) {
    const std::int64_t wanted = selected + direction;
    if (wanted >= 1 && wanted <= span.shown) return {span, wanted};
    // At an end of the window: scroll it one day where the file goes on.
    const std::int64_t first = span.first + direction;
    // When the selected day would leave the window, the window scrolls one day, but only if it is
    // full and stays within 1 to dayCount. Otherwise both window and selection stay.
    if (first < 1 || first + span.shown - 1 > dayCount || span.shown < std::min(width, dayCount))
        return {span, selected};
    return {DaySpan{first, span.shown}, selected};
}

DayGeometry::DayGeometry(std::int64_t width)
    : spacing(11400.0 / static_cast<double>(std::max<std::int64_t>(width, 1))), unit(spacing / 190.0) {}

std::int64_t dayIndexAt(double xTwips, std::int64_t shownDays, std::int64_t width) {
    const DayGeometry g(width);
    const auto x = static_cast<double>(std::llround(xTwips));
    // Int((x - 25 k) / s) + 1 with Int rounding down, also left of the first band.
    std::int64_t index = static_cast<std::int64_t>(std::floor((x - 25 * g.unit) / g.spacing)) + 1;
    if (index > shownDays) index = shownDays;
    if (index < 1) index = 1;
    return index;
}

}  // namespace hf
