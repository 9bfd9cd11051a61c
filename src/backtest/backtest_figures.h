#pragma once

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "backtest/backtest_returns.h"

namespace hf {

// Mean, median and share of winners of a set of returns (fractions); NaN when there are none.
struct ReturnFigures {
    std::int64_t count = 0;
    double mean = 0;
    double median = 0;
    double winShare = 0;  // returns above 0, as a fraction of count
};

// The returns of one hold period as they come: kept as floats (4 bytes each) for the median,
// summed in double for the mean.
class ReturnSample final {
public:
    void add(double value);
    // Reorders the kept values (the median is found in place).
    ReturnFigures figures();

private:
    std::vector<float> m_values;
    double m_sum = 0;
    std::int64_t m_winners = 0;
};

// The figures of one hold period: the signals' and the whole market's on the same days, and the
// signals and market days left out.
struct HoldFigures {
    int hold = 0;
    ReturnFigures hits;
    ReturnFigures market;
    std::int64_t hitsAtUpLimit = 0;
    std::int64_t hitsWithoutLaterDay = 0;
    std::int64_t marketAtUpLimit = 0;
    std::int64_t marketWithoutLaterDay = 0;
};

// One trading day of the range: per hold period the mean return of its signals (NaN without
// any) and of the market.
struct BacktestDay {
    std::int32_t date = 0;
    std::int64_t hits = 0;  // signals on the day
    std::vector<double> hitMean;
    std::vector<double> marketMean;
};

// What a backtest gathers while the stocks go by: per hold period the samples, per day the
// sums behind its means. Memory: 4 bytes per return kept, and a few numbers per trading day.
class BacktestTally final {
public:
    explicit BacktestTally(std::vector<int> holds);

    // One stock-day of the range: its returns (one per hold period) and whether it is a signal.
    void add(std::int32_t date, bool hit, std::span<const HoldReturn> returns);

    std::vector<HoldFigures> figures();
    // The days in date order.
    std::vector<BacktestDay> days() const;

private:
    struct Side {
        ReturnSample sample;
        std::int64_t atUpLimit = 0;
        std::int64_t withoutLaterDay = 0;
    };
    struct DaySums {
        std::int32_t date = 0;
        std::int64_t hits = 0;
        std::vector<double> hitSum, marketSum;
        std::vector<std::int64_t> hitCount, marketCount;
    };
    static void count(Side& side, const HoldReturn& r);
    DaySums& day(std::int32_t date);

    std::vector<int> m_holds;
    std::vector<Side> m_hits, m_market;
    std::vector<DaySums> m_days;
    std::unordered_map<std::int32_t, std::size_t> m_dayIndex;
};

// The picture's curves for one hold period: day by day the running sum of the daily mean
// returns (fractions), signals and market. A day without signals adds nothing to the signals'
// curve.
struct CumulativeCurves {
    std::vector<std::int32_t> dates;
    std::vector<double> hits;
    std::vector<double> market;
};
CumulativeCurves cumulativeMeans(std::span<const BacktestDay> days, std::size_t holdIndex);

}  // namespace hf
