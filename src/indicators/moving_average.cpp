/*
 * Three averages over day series: a windowed mean, an exponential average seeded with the first
 * value, and the smoothed average that carries its state over NaN gaps.
 */
#include "indicators/moving_average.h"

#include <cmath>

namespace hf {

Series movingAverage(std::span<const double> values, int n) {
    Series out(values.size(), kNoValue);
    if (n < 1) return out;
    const auto window = static_cast<std::size_t>(n);
    double sum = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        sum += values[i];
        // The sum keeps covering exactly the last n values: today's is added and the one leaving
        // the window is dropped.
        if (i >= window) sum -= values[i - window];
        // Every 1024 days the sum starts afresh from the window itself.
        if (i >= window && i % 1024 == 0) {
            sum = 0;
            for (std::size_t k = i + 1 - window; k <= i; ++k) sum += values[k];
        }
        // With n = 5, the first value lands at index 4.
        if (i + 1 >= window) out[i] = sum / n;
    }
    return out;
}

Series exponentialAverage(std::span<const double> values, int n) {
    Series out(values.size(), kNoValue);
    double y = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // With n = 12, a new value weighs 2/13 and the previous average 11/13.
        y = i == 0 ? values[i] : (2 * values[i] + (n - 1) * y) / (n + 1);
        out[i] = y;
    }
    return out;
}

Series smoothedAverage(std::span<const double> values, int n, int m, double start) {
    Series out(values.size(), kNoValue);
    double y = start;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double x = values[i];
        // A NaN input leaves its output NaN and y unchanged, so RSI's undefined first day is
        // passed over.
        if (std::isnan(x)) continue;
        y = std::isnan(y) ? x : (m * x + (n - m) * y) / n;
        out[i] = y;
    }
    return out;
}

}  // namespace hf
