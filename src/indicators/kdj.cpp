/*
 * Computes KDJ. rawStochastic turns highs, lows and closes into a daily RSV, smoothedAverage
 * started at 50 smooths RSV into K and K into D, and J is derived day by day from K and D.
 */
#include "indicators/kdj.h"

#include <algorithm>
#include <deque>

#include "indicators/moving_average.h"

namespace hf {
namespace {

// The raw stochastic value of every day, with the n-day extremes kept in monotonic queues.
Series rawStochastic(std::span<const double> highs, std::span<const double> lows, std::span<const double> closes,
                     int n) {
    Series rsv(closes.size(), kNoValue);
    // high keeps indexes whose highs strictly fall from front to back, and low keeps indexes whose
    // lows strictly rise, so each front is the extreme of the current window.
    std::deque<std::size_t> high, low;  // indexes of falling highs / rising lows
    // An n below 1 is treated as a one-day window.
    const auto window = static_cast<std::size_t>(std::max(n, 1));
    for (std::size_t i = 0; i < closes.size(); ++i) {
        while (!high.empty() && highs[high.back()] <= highs[i]) high.pop_back();
        while (!low.empty() && lows[low.back()] >= lows[i]) low.pop_back();
        high.push_back(i);
        low.push_back(i);
        // One pop is enough because the front index was inside the window yesterday, so it can be
        // at most one day too old.
        if (high.front() + window <= i) high.pop_front();
        if (low.front() + window <= i) low.pop_front();
        const double hh = highs[high.front()], ll = lows[low.front()];
        // Early days use the shorter window they have. When the highest equals the lowest, as with
        // flat prices, RSV is 50 instead of a division by zero.
        rsv[i] = hh > ll ? (closes[i] - ll) / (hh - ll) * 100 : 50;
    }
    return rsv;
}

}  // namespace

Kdj kdj(std::span<const double> highs, std::span<const double> lows, std::span<const double> closes, int n, int m1,
        int m2) {
    Kdj out;
    out.k = smoothedAverage(rawStochastic(highs, lows, closes, n), m1, 1, 50);
    out.d = smoothedAverage(out.k, m2, 1, 50);
    out.j.resize(closes.size());
    for (std::size_t i = 0; i < closes.size(); ++i) out.j[i] = 3 * out.k[i] - 2 * out.d[i];
    return out;
}

}  // namespace hf
