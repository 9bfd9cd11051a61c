#pragma once

#include <span>

#include "indicators/series.h"

namespace hf {

// BOLL(n, width): the middle line MA(n) of the closes, the upper and lower bands width sample
// standard deviations (divided by n − 1, as Chinese clients' STD) above and below it.
struct Boll {
    Series mid, upper, lower;
};
Boll boll(std::span<const double> closes, int n = 20, double width = 2);

}  // namespace hf
