/*
 * Gathers the forward returns of a backtest and turns them into the figures the table, CSV-free
 * summaries and curves show. Each stock-day passed to BacktestTally::add is counted twice per hold
 * period: on the market side always and on the signal side when it is a hit, both as a
 * ReturnSample and in that date's DaySums. figures() then reduces each sample to count, mean,
 * median and win share, and days() turns the daily sums into means sorted by date. cumulativeMeans
 * runs through those days to build one hold period's running curves.
 */
#include "backtest/backtest_figures.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hf {
namespace {

// NaN marks a figure that has no returns behind it; the table prints it as "-" and the curves skip
// it.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// A count of 0 yields NaN instead of dividing by zero.
double meanOf(double sum, std::int64_t count) { return count > 0 ? sum / static_cast<double>(count) : kNone; }

}  // namespace

void ReturnSample::add(double value) {
    m_values.push_back(static_cast<float>(value));
    m_sum += value;
    // A return of exactly 0 is not a winner.
    if (value > 0) ++m_winners;
}

ReturnFigures ReturnSample::figures() {
    ReturnFigures f;
    f.count = static_cast<std::int64_t>(m_values.size());
    // An empty sample gives count 0 with NaN mean, median and win share, and never touches
    // nth_element.
    if (f.count == 0) return {0, kNone, kNone, kNone};
    f.mean = meanOf(m_sum, f.count);
    f.winShare = static_cast<double>(m_winners) / static_cast<double>(f.count);
    // Example: for 4 values {3,1,4,2}, mid is 2; nth_element puts 3 there with 1 and 2 before it,
    // the front half's largest is 2, so the median is (2+3)/2 = 2.5.
    const std::size_t mid = m_values.size() / 2;
    std::nth_element(m_values.begin(), m_values.begin() + static_cast<std::ptrdiff_t>(mid), m_values.end());
    // The median is taken from the float copies, so it carries float precision, unlike the mean
    // from the double sum.
    const double upper = m_values[mid];
    if (m_values.size() % 2 == 1) {
        f.median = upper;
    } else {
        // After nth_element no value before mid is greater than m_values[mid], so the largest of
        // the front half is the lower middle value.
        const double lower = *std::max_element(m_values.begin(), m_values.begin() + static_cast<std::ptrdiff_t>(mid));
        f.median = (lower + upper) / 2;
    }
    return f;
}

BacktestTally::BacktestTally(std::vector<int> holds)
    : m_holds(std::move(holds)), m_hits(m_holds.size()), m_market(m_holds.size()) {}

void BacktestTally::count(Side& side, const HoldReturn& r) {
    switch (r.leftOut) {
        case LeftOut::None:
            side.sample.add(r.value);
            break;
        case LeftOut::OpensAtUpLimit:
            ++side.atUpLimit;
            break;
        case LeftOut::NoLaterDay:
            ++side.withoutLaterDay;
            break;
    }
}

BacktestTally::DaySums& BacktestTally::day(std::int32_t date) {
    // try_emplace inserts only for an unseen date, storing the position its DaySums is about to
    // take at the end of m_days.
    const auto [it, added] = m_dayIndex.try_emplace(date, m_days.size());
    if (added) {
        const std::size_t n = m_holds.size();
        m_days.push_back({date, 0, std::vector<double>(n), std::vector<double>(n), std::vector<std::int64_t>(n),
                          std::vector<std::int64_t>(n)});
    }
    // The reference is into m_days and would not survive a later push_back; add uses it only
    // within one call.
    return m_days[it->second];
}

void BacktestTally::add(std::int32_t date, bool hit, std::span<const HoldReturn> returns) {
    DaySums& sums = day(date);
    if (hit) ++sums.hits;
    for (std::size_t k = 0; k < m_holds.size(); ++k) {
        // Every stock-day is counted for the market, left-out ones included; only hits reach the
        // signal side.
        count(m_market[k], returns[k]);
        if (hit) count(m_hits[k], returns[k]);
        // Left-out returns appear in the Side counters but add nothing to the day's sums or
        // counts.
        if (returns[k].leftOut != LeftOut::None) continue;
        sums.marketSum[k] += returns[k].value;
        ++sums.marketCount[k];
        if (!hit) continue;
        sums.hitSum[k] += returns[k].value;
        ++sums.hitCount[k];
    }
}

// Not const because ReturnSample::figures reorders each sample's values.
std::vector<HoldFigures> BacktestTally::figures() {
    std::vector<HoldFigures> out;
    for (std::size_t k = 0; k < m_holds.size(); ++k)
        out.push_back({m_holds[k], m_hits[k].sample.figures(), m_market[k].sample.figures(), m_hits[k].atUpLimit,
                       m_hits[k].withoutLaterDay, m_market[k].atUpLimit, m_market[k].withoutLaterDay});
    return out;
}

std::vector<BacktestDay> BacktestTally::days() const {
    std::vector<BacktestDay> out;
    out.reserve(m_days.size());
    for (const DaySums& s : m_days) {
        BacktestDay d{s.date, s.hits, {}, {}};
        for (std::size_t k = 0; k < m_holds.size(); ++k) {
            d.hitMean.push_back(meanOf(s.hitSum[k], s.hitCount[k]));
            d.marketMean.push_back(meanOf(s.marketSum[k], s.marketCount[k]));
        }
        out.push_back(std::move(d));
    }
    // m_days holds dates in the order they were first seen; sorting here gives date order.
    std::ranges::sort(out, {}, &BacktestDay::date);
    return out;
}

CumulativeCurves cumulativeMeans(std::span<const BacktestDay> days, std::size_t holdIndex) {
    CumulativeCurves c;
    double hits = 0, market = 0;
    for (const BacktestDay& d : days) {
        // A NaN daily mean adds nothing, so the curve repeats its previous level for that date.
        if (!std::isnan(d.hitMean[holdIndex])) hits += d.hitMean[holdIndex];
        if (!std::isnan(d.marketMean[holdIndex])) market += d.marketMean[holdIndex];
        c.dates.push_back(d.date);
        c.hits.push_back(hits);
        c.market.push_back(market);
    }
    return c;
}

}  // namespace hf
