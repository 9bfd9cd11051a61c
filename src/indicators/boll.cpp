/*
 * Computes Bollinger bands. The middle line comes from movingAverage, and each band is that mean
 * plus or minus width times the sample standard deviation of the same n closes, recomputed for
 * every day.
 */
#include "indicators/boll.h"

#include <cmath>

#include "indicators/moving_average.h"

namespace hf {

Boll boll(std::span<const double> closes, int n, double width) {
    Boll b;
    b.mid = movingAverage(closes, n);
    b.upper.assign(closes.size(), kNoValue);
    b.lower.assign(closes.size(), kNoValue);
    // With n below 2 the divisor n − 1 would be zero or negative, so both bands stay NaN.
    if (n < 2) return b;
    const auto window = static_cast<std::size_t>(n);
    // The bands start at index n − 1, the first day where mid is defined.
    for (std::size_t i = window - 1; i < closes.size(); ++i) {
        // Deviations from the window's own mean: no cancellation as with sums of squares.
        double squares = 0;
        for (std::size_t k = i + 1 - window; k <= i; ++k) squares += (closes[k] - b.mid[i]) * (closes[k] - b.mid[i]);
        const double sd = std::sqrt(squares / (n - 1));
        b.upper[i] = b.mid[i] + width * sd;
        b.lower[i] = b.mid[i] - width * sd;
    }
    return b;
}

}  // namespace hf
