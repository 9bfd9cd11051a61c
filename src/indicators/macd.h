#pragma once

#include <span>

#include "indicators/series.h"

namespace hf {

// MACD(fast, slow, signal) as Chinese clients draw it: DIF = EMA(fast) − EMA(slow),
// DEA = EMA(DIF, signal), and the bar MACD = (DIF − DEA) × 2.
struct Macd {
    Series dif, dea, bar;
};
Macd macd(std::span<const double> closes, int fast = 12, int slow = 26, int signal = 9);

}  // namespace hf
