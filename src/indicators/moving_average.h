#pragma once

#include <span>

#include "indicators/series.h"

namespace hf {

// MA(n): the plain mean of the last n values, defined from the n-th value on. Kept as a
// running sum, re-summed now and then so rounding does not creep in over long files.
Series movingAverage(std::span<const double> values, int n);

// EMA(n): y = (2 × x + (n − 1) × y') ÷ (n + 1), starting at the first value.
Series exponentialAverage(std::span<const double> values, int n);

// SMA(n, m) of Chinese clients: y = (m × x + (n − m) × y') ÷ n, starting at start (or at the
// first defined value when start is NaN); NaN values are skipped and stay NaN.
Series smoothedAverage(std::span<const double> values, int n, int m, double start = kNoValue);

}  // namespace hf
