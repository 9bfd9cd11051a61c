/*
 * MACD from two exponential averages of the closes. DIF is their daily difference, DEA is an
 * exponential average of DIF, and the bar is twice their gap, defined from the first day.
 */
#include "indicators/macd.h"

#include "indicators/moving_average.h"

namespace hf {

Macd macd(std::span<const double> closes, int fast, int slow, int signal) {
    const Series f = exponentialAverage(closes, fast);
    const Series s = exponentialAverage(closes, slow);
    Macd m;
    m.dif.resize(closes.size());
    for (std::size_t i = 0; i < closes.size(); ++i) m.dif[i] = f[i] - s[i];
    m.dea = exponentialAverage(m.dif, signal);
    m.bar.resize(closes.size());
    for (std::size_t i = 0; i < closes.size(); ++i) m.bar[i] = (m.dif[i] - m.dea[i]) * 2;
    return m;
}

}  // namespace hf
