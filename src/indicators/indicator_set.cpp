/*
 * Turns a stock's day records into indicator series. Prices are converted to yuan once, each
 * chosen indicator then runs over the whole converted arrays, and the series of unchosen ones stay
 * empty.
 */
#include "indicators/indicator_set.h"

#include "indicators/moving_average.h"
#include "indicators/rsi.h"

namespace hf {

IndicatorSet computeIndicators(std::span<const StockDayRecord> days, IndicatorChoice which) {
    const std::size_t n = days.size();
    Series close(n), high(n), low(n), volume(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Stored prices are divided by 1000, so a stored 1750500 becomes 1750.5.
        close[i] = days[i].Close / 1000.0;
        high[i] = days[i].High / 1000.0;
        low[i] = days[i].Low / 1000.0;
        volume[i] = days[i].Volume;
    }
    IndicatorSet s;
    s.days = n;
    // One series per kMaPeriods entry, in its order, so s.ma[2] is MA20.
    if (which.ma)
        for (std::size_t k = 0; k < kMaPeriods.size(); ++k) s.ma[k] = movingAverage(close, kMaPeriods[k]);
    if (which.macd) s.macd = macd(close);
    if (which.kdj) s.kdj = kdj(high, low, close);
    if (which.rsi) s.rsi = {rsi(close, 6), rsi(close, 12), rsi(close, 24)};
    if (which.boll) s.boll = boll(close);
    if (which.volumeMa) s.volumeMa = {movingAverage(volume, 5), movingAverage(volume, 10)};
    return s;
}

}  // namespace hf
