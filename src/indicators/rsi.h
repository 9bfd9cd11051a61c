#pragma once

#include <span>

#include "indicators/series.h"

namespace hf {

// RSI(n) = SMA(max(change, 0), n, 1) ÷ SMA(|change|, n, 1) × 100 with change = close − previous
// close; from the second day on (50 while no price has moved yet).
Series rsi(std::span<const double> closes, int n);

}  // namespace hf
