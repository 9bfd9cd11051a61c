#pragma once

#include <span>

#include "indicators/series.h"

namespace hf {

// KDJ(n, m1, m2): RSV = (close − lowest low of n days) ÷ (highest high − lowest low) × 100
// (fewer days at the start of the file; 50 when the range is empty), K = SMA(RSV, m1, 1),
// D = SMA(K, m2, 1), both starting from 50, J = 3K − 2D.
struct Kdj {
    Series k, d, j;
};
Kdj kdj(std::span<const double> highs, std::span<const double> lows, std::span<const double> closes, int n = 9,
        int m1 = 3, int m2 = 3);

}  // namespace hf
