#include "indicators/rsi.h"

#include <algorithm>
#include <cmath>

#include "indicators/moving_average.h"

namespace hf {

// RSI from two smoothed averages of the daily close changes: one of upward moves only, one of
// absolute moves. Index 0 has no change and stays NaN in the inputs and in the output.
Series rsi(std::span<const double> closes, int n) {
    Series up(closes.size(), kNoValue), moved(closes.size(), kNoValue);
    for (std::size_t i = 1; i < closes.size(); ++i) {
        const double change = closes[i] - closes[i - 1];
        up[i] = std::max(change, 0.0);
        moved[i] = std::abs(change);
    }
    const Series a = smoothedAverage(up, n, 1);
    const Series b = smoothedAverage(moved, n, 1);
    Series out(closes.size(), kNoValue);
    // b stays 0 while every change so far is zero, as in a flat opening run, and those days read
    // 50.
    for (std::size_t i = 1; i < closes.size(); ++i) out[i] = b[i] > 0 ? a[i] / b[i] * 100 : 50;
    return out;
}

}  // namespace hf
