// The built-in indicator formulas over every real sample stock: the five the chart draws with
// its own code give the chart's values, and every one gives the values of its published
// definition computed here with plain loops (not the formula language).
#include "formula/builtin_formulas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "formula/formula_lines.h"
#include "formula_test_support.h"
#include "import/bar_import.h"
#include "indicators/indicator_set.h"
#include "query/formula_screening.h"
#include "store/events_file.h"
#include "store/record_file.h"
#include "store/startup.h"
#include "support/temp_dir.h"

namespace hf::test {
namespace {

namespace fs = std::filesystem;
using S = std::vector<double>;

// ---- Plain series arithmetic: undefined (NaN) in, undefined out. ----

bool nan(double v) { return std::isnan(v); }
// Infinities become undefined too, so an overflowing quotient or product reads the same as a NaN
// input: no value.
double fin(double v) { return std::isfinite(v) ? v : kNoValue; }
// A zero divisor gives undefined rather than an infinity. For example, div(5, 0) and div(NaN, 2)
// are both undefined, and div(6, 3) is 2.
double div(double a, double b) { return nan(a) || nan(b) || b == 0 ? kNoValue : fin(a / b); }
// A comparison or a choice on an undefined value is undefined.
double cmp(double a, double b, const std::function<bool(double, double)>& op) {
    // A defined comparison yields 1 or 0, the formula's truth values. For example, cmp(3, 2,
    // greater) is 1 and cmp(3, NaN, greater) is undefined.
    return nan(a) || nan(b) ? kNoValue : op(a, b) ? 1 : 0;
}

// Calls f on each index in rising order. Callers such as smooth and the running form of sum rely
// on that order, because their lambdas carry state from one day to the next.
S each(std::size_t n, const std::function<double(std::size_t)>& f) {
    S out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = f(i);
    return out;
}
// Days before the first are undefined; at(x, -1) gives no value. Every caller shifts backward
// only, so the index never passes the end.
double at(const S& x, long i) { return i < 0 ? kNoValue : x[static_cast<std::size_t>(i)]; }
// Day i takes x[i − n], so the first n days are undefined. For example, ref({4,5,6}, 1) is {NaN,
// 4, 5}.
S ref(const S& x, long n) {
    return each(x.size(), [&](std::size_t i) { return at(x, static_cast<long>(i) - n); });
}
// The n values ending on day i, all defined; empty otherwise.
S last(const S& x, std::size_t i, std::size_t n) {
    // The test is written as i + 1 < n so it cannot wrap below zero. With n = 5 and i = 3 only
    // four days exist, so the window is empty.
    if (i + 1 < n) return {};
    // Copies x[i+1−n] through x[i], which is exactly n values.
    S w(x.begin() + static_cast<long>(i + 1 - n), x.begin() + static_cast<long>(i + 1));
    // One undefined day in the window makes the whole window undefined, not a shorter one.
    return std::any_of(w.begin(), w.end(), nan) ? S{} : w;
}
// f sees only full, fully defined windows; every other day is undefined. Each result passes
// through fin, so an infinite result is undefined as well.
S windowed(const S& x, std::size_t n, const std::function<double(const S&)>& f) {
    return each(x.size(), [&](std::size_t i) {
        const S w = last(x, i, n);
        return w.empty() ? kNoValue : fin(f(w));
    });
}
// Adds left to right from zero, so the rounding follows the window's day order.
double total(const S& w) {
    double s = 0;
    for (double v : w) s += v;
    return s;
}
// Dividing by n is the same as dividing by the window length, since windowed passes only full
// windows.
S ma(const S& x, std::size_t n) {
    return windowed(x, n, [&](const S& w) { return total(w) / static_cast<double>(n); });
}
// With n = 0 the result is a running total from the first day. An undefined day shows no value but
// leaves the total as it was: {NaN, 2, 3} gives {NaN, 2, 5}.
S sum(const S& x, std::size_t n) {
    if (n > 0) return windowed(x, n, total);
    double s = 0;
    return each(x.size(), [&](std::size_t i) { return nan(x[i]) ? kNoValue : (s += x[i]); });
}
// The highest value of each full n-day window.
S hhv(const S& x, std::size_t n) {
    return windowed(x, n, [](const S& w) { return *std::max_element(w.begin(), w.end()); });
}
// The lowest value of each full n-day window.
S llv(const S& x, std::size_t n) {
    return windowed(x, n, [](const S& w) { return *std::min_element(w.begin(), w.end()); });
}
// The sample deviation divides by n − 1. For the window {1, 3}: the mean is 2, the squares sum to
// 2, and sqrt(2/1) ≈ 1.414.
S stdev(const S& x, std::size_t n) {
    return windowed(x, n, [&](const S& w) {
        const double mean = total(w) / static_cast<double>(n);
        double sq = 0;
        for (double v : w) sq += (v - mean) * (v - mean);
        return std::sqrt(sq / static_cast<double>(n - 1));
    });
}
// The mean absolute deviation divides by n. For the window {1, 3} it is (1 + 1)/2 = 1.
S avedev(const S& x, std::size_t n) {
    return windowed(x, n, [&](const S& w) {
        const double mean = total(w) / static_cast<double>(n);
        double d = 0;
        for (double v : w) d += std::fabs(v - mean);
        return d / static_cast<double>(n);
    });
}
// Counts the nonzero (true) days in each window. For example, {1, 0, 1} over 3 days gives 2.
S count(const S& cond, std::size_t n) {
    return windowed(cond, n, [](const S& w) {
        return static_cast<double>(std::count_if(w.begin(), w.end(), [](double v) { return v != 0; }));
    });
}
// Y = (w·X + (d − w)·Y′)/d from the first defined X; an undefined day leaves Y alone.
S smooth(const S& x, double w, double d) {
    // Starting undefined makes the first defined x the seed, unchanged. The state lives outside
    // the lambda, so each() must visit the days in order.
    double y = kNoValue;
    return each(x.size(), [&](std::size_t i) {
        if (nan(x[i])) return kNoValue;
        // With w = 1, d = 3, a previous Y of 50 and X = 80: (80 + 2·50)/3 = 60.
        y = nan(y) ? x[i] : (w * x[i] + (d - w) * y) / d;
        return fin(y);
    });
}
// EMA weight 2/(n+1); for n = 12, each new close counts 2/13.
S ema(const S& x, int n) { return smooth(x, 2, n + 1); }
// SMA(X, N, M) weights the new value M/N. RSI uses M = 1, which is a 1/N weight.
S sma(const S& x, int n, int m) { return smooth(x, m, n); }

// The five series are parallel, one entry per stored day, and bars() fills them together; size()
// counts the closes.
struct Bars {
    S open, high, low, close, vol;
    std::size_t size() const { return close.size(); }
};

// ---- The published definitions, one function each; lines in the formula's order. ----

using Lines = std::vector<S>;

// The 5-, 10-, 20- and 60-day means of the close, in the formula's line order.
Lines plainMa(const Bars& b) { return {ma(b.close, 5), ma(b.close, 10), ma(b.close, 20), ma(b.close, 60)}; }

// Both EMAs seed from the first close, so DIF starts at 0 on day 0. DEA is the 9-day EMA of DIF,
// and the bar is twice DIF − DEA.
Lines plainMacd(const Bars& b) {
    const S e12 = ema(b.close, 12), e26 = ema(b.close, 26);
    const S dif = each(b.size(), [&](std::size_t i) { return e12[i] - e26[i]; });
    const S dea = ema(dif, 9);
    return {dif, dea, each(b.size(), [&](std::size_t i) { return (dif[i] - dea[i]) * 2; })};
}

// RSV over the last 9 days (the days there are at the start; 50 when the high equals the low);
// K and D smoothed by 1/3 from 50.
Lines plainKdj(const Bars& b) {
    // Each of K, D and J gets a value on every day, with no undefined start, because RSV falls
    // back to a shorter window.
    S k(b.size()), d(b.size()), j(b.size());
    double kPrev = 50, dPrev = 50;
    for (std::size_t i = 0; i < b.size(); ++i) {
        // Days i−8 through i, which is nine days. Day 3, for example, uses days 0–3.
        const std::size_t from = i >= 8 ? i - 8 : 0;
        double hh = b.high[from], ll = b.low[from];
        for (std::size_t t = from; t <= i; ++t) hh = std::max(hh, b.high[t]), ll = std::min(ll, b.low[t]);
        // With a high of 12, a low of 10 and a close of 11, RSV is 50. A flat window (high equal
        // to low) also gives 50, instead of dividing by zero.
        const double rsv = hh > ll ? (b.close[i] - ll) / (hh - ll) * 100 : 50;
        // On the first day with RSV 80: K = (80 + 100)/3 = 60, D = (60 + 100)/3 ≈ 53.33, and J =
        // 180 − 106.67 ≈ 73.33.
        k[i] = kPrev = (rsv + 2 * kPrev) / 3;
        d[i] = dPrev = (k[i] + 2 * dPrev) / 3;
        j[i] = 3 * k[i] - 2 * d[i];
    }
    return {k, d, j};
}

Lines plainRsi(const Bars& b) {
    // Day 0 has no previous close, so its change is undefined. That delays every RSI line's
    // smoothing seed to day 1.
    const S change = each(b.size(), [&](std::size_t i) { return b.close[i] - at(b.close, static_cast<long>(i) - 1); });
    Lines out;
    for (int n : {6, 12, 24}) {
        const S up = sma(
            each(b.size(), [&](std::size_t i) { return nan(change[i]) ? kNoValue : std::max(change[i], 0.0); }), n, 1);
        // fabs of an undefined change stays undefined, so the total-move line starts on day 1 as
        // well.
        const S moved = sma(each(b.size(), [&](std::size_t i) { return std::fabs(change[i]); }), n, 1);
        out.push_back(each(b.size(), [&](std::size_t i) {
            // If day 1 rises by 2, both seeds are 2 and RSI is 100. A stretch with no movement at
            // all gives 50 instead of dividing by zero.
            return nan(moved[i]) ? kNoValue : moved[i] > 0 ? up[i] / moved[i] * 100 : 50;
        }));
    }
    return out;
}

Lines plainBoll(const Bars& b) {
    // Both the mean and the deviation use the same 20-day windows, so the three lines become
    // defined on the same day.
    const S mid = ma(b.close, 20), sd = stdev(b.close, 20);
    return {mid, each(b.size(), [&](std::size_t i) { return mid[i] + 2 * sd[i]; }),
            each(b.size(), [&](std::size_t i) { return mid[i] - 2 * sd[i]; })};
}

Lines plainDmi(const Bars& b) {
    const std::size_t n = b.size();
    const S c1 = ref(b.close, 1), h1 = ref(b.high, 1), l1 = ref(b.low, 1);
    // True range: the largest of the day's span and its gaps to the previous close, summed over 14
    // days. Day 0 is undefined because it has no previous close.
    const S tr = sum(each(n,
                          [&](std::size_t i) {
                              return std::max(std::max(b.high[i] - b.low[i], std::fabs(b.high[i] - c1[i])),
                                              std::fabs(b.low[i] - c1[i]));
                          }),
                     14);
    // The rise in the high and the fall in the low against the previous day.
    const S hd = each(n, [&](std::size_t i) { return b.high[i] - h1[i]; });
    const S ld = each(n, [&](std::size_t i) { return l1[i] - b.low[i]; });
    auto directional = [&](const S& p, const S& q) {
        return sum(each(n,
                        [&](std::size_t i) {
                            // A move counts only if it is positive and larger than the opposite
                            // move. With hd = 0.3 and ld = 0.1, DM+ takes 0.3 and DM− takes 0.
                            return nan(p[i]) || nan(q[i]) ? kNoValue : p[i] > 0 && p[i] > q[i] ? p[i] : 0;
                        }),
                   14);
    };
    const S dmp = directional(hd, ld), dmm = directional(ld, hd);
    const S pdi = each(n, [&](std::size_t i) { return div(dmp[i] * 100, tr[i]); });
    const S mdi = each(n, [&](std::size_t i) { return div(dmm[i] * 100, tr[i]); });
    // ADX is the 6-day mean of 100·|MDI − PDI|/(MDI + PDI). Days where the two lines sum to zero
    // are undefined, and a 6-day window containing one is undefined too.
    const S adx = ma(each(n, [&](std::size_t i) { return div(std::fabs(mdi[i] - pdi[i]), mdi[i] + pdi[i]) * 100; }), 6);
    const S adx6 = ref(adx, 6);
    // ADXR is the mean of ADX and ADX six days earlier, so it starts six days after ADX.
    return {pdi, mdi, adx, each(n, [&](std::size_t i) { return (adx[i] + adx6[i]) / 2; })};
}

Lines plainAsi(const Bars& b) {
    const std::size_t n = b.size();
    const S si = each(n, [&](std::size_t i) {
        // Day 0 has no previous bar to compare with.
        if (i == 0) return kNoValue;
        const double lc = b.close[i - 1], aa = std::fabs(b.high[i] - lc), bb = std::fabs(b.low[i] - lc),
                     cc = std::fabs(b.high[i] - b.low[i - 1]), dd = std::fabs(lc - b.open[i - 1]);
        // r follows whichever distance is largest. With aa = 2, bb = 1, cc = 1.5 and dd = 0.4, r =
        // 2 + 0.5 + 0.1 = 2.6. Ties fall to the last branch.
        const double r = aa > bb && aa > cc   ? aa + bb / 2 + dd / 4
                         : bb > cc && bb > aa ? bb + aa / 2 + dd / 4
                                              : cc + dd / 4;
        // The two lc terms cancel in exact arithmetic. They stay so that the floating-point steps
        // match the sum as written term for term.
        const double x = b.close[i] - lc + (b.close[i] - b.open[i]) / 2 + lc - b.open[i - 1];
        // When r is zero the day is undefined, rather than infinite.
        return div(16 * x, r) * std::max(aa, bb);
    });
    // The index line is a 26-day moving sum of SI, not a total from the first day.
    const S asi = sum(si, 26);
    return {asi, ma(asi, 10)};
}

Lines plainMfi(const Bars& b) {
    const std::size_t n = b.size();
    // The typical price is the mean of the high, low and close.
    const S typ = each(n, [&](std::size_t i) { return (b.high[i] + b.low[i] + b.close[i]) / 3; });
    const S t1 = ref(typ, 1);
    auto flow = [&](int sign) {
        return sum(each(n,
                        [&](std::size_t i) {
                            // sign = 1 collects typical-price × volume on days the typical price
                            // rose; sign = −1 collects it on days it fell. Unchanged days add to
                            // neither.
                            return nan(t1[i]) ? kNoValue : (typ[i] - t1[i]) * sign > 0 ? typ[i] * b.vol[i] : 0;
                        }),
                   14);
    };
    const S in = flow(1), out = flow(-1);
    // With inflow 3 and outflow 1: 100 − 100/4 = 75. No outflow in the window makes the ratio
    // undefined, so the value is undefined as well.
    return {each(n, [&](std::size_t i) { return 100 - div(100, 1 + div(in[i], out[i])); })};
}

Lines plainPsy(const Bars& b) {
    const S c1 = ref(b.close, 1);
    // 1 on a close above the previous close, 0 otherwise; undefined on day 0.
    const S up = each(b.size(), [&](std::size_t i) { return cmp(b.close[i], c1[i], std::greater<>()); });
    // The 12-day count is computed once and captured by value. For example, 9 rising days give 75.
    const S psy = each(b.size(), [&, c = count(up, 12)](std::size_t i) { return c[i] / 12 * 100; });
    return {psy, ma(psy, 6)};
}

Lines plainAdtm(const Bars& b) {
    const std::size_t n = b.size();
    const S o1 = ref(b.open, 1);
    const S dtm = each(n, [&](std::size_t i) {
        // DTM is zero unless the open rose. Otherwise it is the larger of the high above the open
        // and the rise in the open. It is never negative.
        return nan(o1[i]) ? kNoValue : b.open[i] <= o1[i] ? 0 : std::max(b.high[i] - b.open[i], b.open[i] - o1[i]);
    });
    const S dbm = each(n, [&](std::size_t i) {
        return nan(o1[i]) ? kNoValue : b.open[i] >= o1[i] ? 0 : std::max(b.open[i] - b.low[i], b.open[i] - o1[i]);
    });
    const S stm = sum(dtm, 23), sbm = sum(dbm, 23);
    const S adtm = each(n, [&](std::size_t i) {
        if (nan(stm[i]) || nan(sbm[i])) return kNoValue;
        // Dividing by the larger sum keeps ADTM within −1 and 1. STM 10 and SBM 6 give 0.4; STM 6
        // and SBM 10 give −0.4.
        return stm[i] > sbm[i] ? div(stm[i] - sbm[i], stm[i]) : stm[i] == sbm[i] ? 0 : div(stm[i] - sbm[i], sbm[i]);
    });
    return {adtm, ma(adtm, 8)};
}

Lines plainArbr(const Bars& b) {
    const std::size_t n = b.size();
    const S c1 = ref(b.close, 1);
    // AR uses only the same day's bars, so it is defined from day 25. BR needs the previous close,
    // so it is defined one day later.
    const S ho = sum(each(n, [&](std::size_t i) { return b.high[i] - b.open[i]; }), 26);
    const S ol = sum(each(n, [&](std::size_t i) { return b.open[i] - b.low[i]; }), 26);
    const S hc =
        sum(each(n, [&](std::size_t i) { return nan(c1[i]) ? kNoValue : std::max(0.0, b.high[i] - c1[i]); }), 26);
    const S cl =
        sum(each(n, [&](std::size_t i) { return nan(c1[i]) ? kNoValue : std::max(0.0, c1[i] - b.low[i]); }), 26);
    // Each line is a ratio of two 26-day sums times 100. It is undefined when the divisor sum is
    // zero.
    return {each(n, [&](std::size_t i) { return div(ho[i], ol[i]) * 100; }),
            each(n, [&](std::size_t i) { return div(hc[i], cl[i]) * 100; })};
}

Lines plainCci(const Bars& b) {
    const S typ = each(b.size(), [&](std::size_t i) { return (b.high[i] + b.low[i] + b.close[i]) / 3; });
    const S m = ma(typ, 14), d = avedev(typ, 14);
    // A flat 14-day window has zero mean deviation, which makes the day undefined.
    return {each(b.size(), [&](std::size_t i) { return div(typ[i] - m[i], 0.015 * d[i]); })};
}

Lines plainWr(const Bars& b) {
    Lines out;
    // Written as 10 then 6 to match the formula's line order.
    for (std::size_t n : {10u, 6u}) {
        const S hh = hhv(b.high, n), ll = llv(b.low, n);
        // With a high of 12, a low of 10 and a close of 11.5: 100·0.5/2 = 25.
        out.push_back(each(b.size(), [&](std::size_t i) { return div(100 * (hh[i] - b.close[i]), hh[i] - ll[i]); }));
    }
    return out;
}

Lines plainBias(const Bars& b) {
    Lines out;
    for (std::size_t n : {6u, 12u, 24u}) {
        const S m = ma(b.close, n);
        // The close's percent distance from its own n-day mean.
        out.push_back(each(b.size(), [&](std::size_t i) { return div(b.close[i] - m[i], m[i]) * 100; }));
    }
    return out;
}

Lines plainObv(const Bars& b) {
    const S c1 = ref(b.close, 1);
    const S step = each(b.size(), [&](std::size_t i) {
        // Volume is signed by the close's direction, and an unchanged close adds 0. Day 0 is
        // undefined, so the running total starts on day 1.
        return nan(c1[i]) ? kNoValue : b.close[i] == c1[i] ? 0 : b.close[i] > c1[i] ? b.vol[i] : -b.vol[i];
    });
    const S obv = sum(step, 0);
    return {obv, ma(obv, 30)};
}

Lines plainTrix(const Bars& b) {
    // Three nested 12-day EMAs, each seeded from its first defined input.
    const S mtr = ema(ema(ema(b.close, 12), 12), 12);
    const S m1 = ref(mtr, 1);
    // The percent change of the triple EMA from the previous day; day 0 is undefined.
    const S trix = each(b.size(), [&](std::size_t i) { return div(mtr[i] - m1[i], m1[i]) * 100; });
    return {trix, ma(trix, 9)};
}

// The 12- and 50-day EMAs of the close.
Lines plainExpma(const Bars& b) { return {ema(b.close, 12), ema(b.close, 50)}; }

Lines plainDma(const Bars& b) {
    const S m10 = ma(b.close, 10), m50 = ma(b.close, 50);
    // The gap between the 10- and 50-day means. It is defined from day 49, and its 10-day mean
    // from day 58.
    const S dif = each(b.size(), [&](std::size_t i) { return m10[i] - m50[i]; });
    return {dif, ma(dif, 10)};
}

Lines plainVr(const Bars& b) {
    const std::size_t n = b.size();
    const S c1 = ref(b.close, 1);
    auto volumeWhen = [&](const std::function<bool(double, double)>& op) {
        return sum(each(n, [&](std::size_t i) { return nan(c1[i])              ? kNoValue
                                                       : op(b.close[i], c1[i]) ? b.vol[i]
                                                                               : 0; }),
                   26);
    };
    // 26-day volume sums for rising, falling and unchanged closes, against the previous close.
    const S th = volumeWhen(std::greater<>()), tl = volumeWhen(std::less<>()), tq = volumeWhen(std::equal_to<>());
    // Unchanged volume counts on both sides. With TH 3, TL 1 and TQ 2: 100·8/4 = 200.
    const S vr = each(n, [&](std::size_t i) { return div(100 * (th[i] * 2 + tq[i]), tl[i] * 2 + tq[i]); });
    return {vr, ma(vr, 6)};
}

Lines plainCr(const Bars& b) {
    const std::size_t n = b.size();
    // The previous day's midpoint of high and low.
    const S mid = each(n, [&](std::size_t i) { return i == 0 ? kNoValue : (b.high[i - 1] + b.low[i - 1]) / 2; });
    const S up =
        sum(each(n, [&](std::size_t i) { return nan(mid[i]) ? kNoValue : std::max(0.0, b.high[i] - mid[i]); }), 26);
    const S down =
        sum(each(n, [&](std::size_t i) { return nan(mid[i]) ? kNoValue : std::max(0.0, mid[i] - b.low[i]); }), 26);
    // For M = 62 the shift is 62/2.5 + 1 = 25.8, which becomes 25 whole days.
    const S cr = each(n, [&](std::size_t i) { return div(up[i], down[i]) * 100; });
    // Each average shifted forward by M/2.5+1 days, whole days.
    return {cr, ref(ma(cr, 10), 5), ref(ma(cr, 20), 9), ref(ma(cr, 40), 17), ref(ma(cr, 62), 25)};
}

Lines plainEmv(const Bars& b) {
    const std::size_t n = b.size();
    const S mv = ma(b.vol, 14);
    // The 14-day mean volume over the day's volume. A day with zero volume is undefined.
    const S volume = each(n, [&](std::size_t i) { return div(mv[i], b.vol[i]); });
    const S mid = each(n, [&](std::size_t i) {
        const double hl = b.high[i] + b.low[i];
        // The percent change of high + low from the previous day.
        return i == 0 ? kNoValue : div(100 * (hl - (b.high[i - 1] + b.low[i - 1])), hl);
    });
    const S range = ma(each(n, [&](std::size_t i) { return b.high[i] - b.low[i]; }), 14);
    const S emv =
        ma(each(n, [&](std::size_t i) { return div(mid[i] * volume[i] * (b.high[i] - b.low[i]), range[i]); }), 14);
    return {emv, ma(emv, 9)};
}

// Pairs a built-in formula's name with the loop version that computes the same lines.
struct Definition {
    const char* name;
    Lines (*plain)(const Bars&);
};
// There are 21 entries. The second test checks this count against the built-in list, so a built-in
// without a definition fails.
const Definition kDefinitions[] = {
    {"MA", plainMa},     {"MACD", plainMacd},   {"KDJ", plainKdj}, {"RSI", plainRsi},   {"BOLL", plainBoll},
    {"DMI", plainDmi},   {"ASI", plainAsi},     {"MFI", plainMfi}, {"PSY", plainPsy},   {"ADTM", plainAdtm},
    {"ARBR", plainArbr}, {"CCI", plainCci},     {"WR", plainWr},   {"BIAS", plainBias}, {"OBV", plainObv},
    {"TRIX", plainTrix}, {"EXPMA", plainExpma}, {"DMA", plainDma}, {"VR", plainVr},     {"CR", plainCr},
    {"EMV", plainEmv},
};

// Every stock of the real sample, imported once.
class BuiltinOnSample : public ::testing::Test {
protected:
    // Runs once for all tests. It imports every sample day file into a fresh store, then reads
    // each stored stock file back. The tests therefore compare the same days that screening reads.
    static void SetUpTestSuite() {
        s_dir = new TempDir;
        // Preparing the store must report nothing.
        ASSERT_TRUE(prepareStore(app()).empty());
        std::vector<fs::path> paths;
        for (const char* market : {"sh", "sz"})
            for (const auto& e : fs::directory_iterator(sharedDataDir() / "tdx-sample" / "vipdoc" / market / "lday"))
                paths.push_back(e.path());
        // Sorting fixes the import order regardless of directory listing order.
        std::sort(paths.begin(), paths.end());
        BarImportOptions options;
        options.flush = false;
        ASSERT_FALSE(importBars(app(), paths, options).error);
        // Stocks are read from the imported store, not from the sample files.
        for (const char* dir : {"shdata", "szdata"})
            for (const auto& e : fs::directory_iterator(app() / dir)) {
                auto file = DayFile::open(e.path(), RecordFile::Access::ReadOnly);
                ASSERT_TRUE(file);
                auto days = file->readRange(1, file->count());
                ASSERT_TRUE(days);
                // The stored file name is the key. The screening test matches it against each
                // listed code plus ".day".
                s_stocks->push_back({e.path().filename().string(), std::move(*days)});
            }
    }
    // The shared stock vector is emptied, not freed; it was allocated once for the suite.
    static void TearDownTestSuite() {
        delete s_dir;
        s_stocks->clear();
    }
    static fs::path app() { return s_dir->path() / "app"; }

    // Looks the formula up by name, compiles its text with its default parameters, and evaluates
    // each output line over the given days.
    static Lines formulaValues(std::string_view name, const std::vector<StockDayRecord>& days) {
        const BuiltinFormula* b = builtinFormula(name);
        EXPECT_NE(b, nullptr) << name;
        auto f = compileFormula(b->formula.text, b->formula.parameters);
        if (auto* e = std::get_if<FormulaError>(&f)) ADD_FAILURE() << name << ": " << e->text();
        return outputLineValues(std::get<CompiledFormula>(f), days, days);
    }
    // Prices are stored in thousandths, so 12340 becomes 12.34. Volume is kept as stored.
    static Bars bars(const std::vector<StockDayRecord>& days) {
        Bars b;
        for (const StockDayRecord& d : days) {
            b.open.push_back(d.Open / 1000.0);
            b.high.push_back(d.High / 1000.0);
            b.low.push_back(d.Low / 1000.0);
            b.close.push_back(d.Close / 1000.0);
            b.vol.push_back(d.Volume);
        }
        return b;
    }

    static TempDir* s_dir;
    // Shared by every test in the suite and filled only by SetUpTestSuite.
    static inline auto* s_stocks = new std::vector<std::pair<std::string, std::vector<StockDayRecord>>>;
};
TempDir* BuiltinOnSample::s_dir = nullptr;

// Reports at most the first three differing days per series, so one wrong line does not flood the
// log. Sizes must match before any day is compared.
void expectSame(const S& got, const S& want, double near, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    int shown = 0;
    for (std::size_t i = 0; i < got.size(); ++i)
        if (!sameValue(got[i], want[i], near) && shown++ < 3)
            ADD_FAILURE() << what << " day " << i << ": " << got[i] << " expected " << want[i];
}

// MACD, KDJ and RSI are the chart's values to the last bit. MA and BOLL's middle line differ in
// the last bits only: the chart keeps a moving sum (started afresh every 1024 days), the
// formula sums each window anew; both are means of the same closes (BOLL's bands add the
// deviation from that mean), so 1e-12 of the value bounds the difference.
TEST_F(BuiltinOnSample, TheChartsFiveAreBuiltinEntriesWithTheSameValues) {
    // The sample holds 40 stock files across both markets.
    ASSERT_EQ(s_stocks->size(), 40u);
    for (const auto& [file, days] : *s_stocks) {
        const IndicatorSet chart = computeIndicators(days);
        const Lines ma = formulaValues("MA", days);
        // The 1e-12 tolerance allows for the moving-sum rounding.
        for (std::size_t k = 0; k < 4; ++k) expectSame(ma[k], chart.ma[k], 1e-12, file + " MA" + std::to_string(k + 1));
        const Lines macd = formulaValues("MACD", days);
        // A tolerance of 0 demands identical values.
        expectSame(macd[0], chart.macd.dif, 0, file + " DIF");
        expectSame(macd[1], chart.macd.dea, 0, file + " DEA");
        expectSame(macd[2], chart.macd.bar, 0, file + " MACD");
        const Lines kdj = formulaValues("KDJ", days);
        expectSame(kdj[0], chart.kdj.k, 0, file + " K");
        expectSame(kdj[1], chart.kdj.d, 0, file + " D");
        expectSame(kdj[2], chart.kdj.j, 0, file + " J");
        const Lines rsi = formulaValues("RSI", days);
        for (std::size_t k = 0; k < 3; ++k) expectSame(rsi[k], chart.rsi[k], 0, file + " RSI" + std::to_string(k + 1));
        const Lines boll = formulaValues("BOLL", days);
        expectSame(boll[0], chart.boll.mid, 1e-12, file + " BOLL");
        expectSame(boll[1], chart.boll.upper, 1e-12, file + " UB");
        expectSame(boll[2], chart.boll.lower, 1e-12, file + " LB");
    }
}

// Each built-in formula with its default parameters against its published definition. The
// plain loops add in the same order as the formula's functions, so the values agree to
// rounding in the last digits.
TEST_F(BuiltinOnSample, EveryBuiltinGivesItsPublishedDefinition) {
    // The definition table must cover exactly the built-in list.
    ASSERT_EQ(std::size(kDefinitions), builtinFormulas().size());
    for (const Definition& def : kDefinitions) {
        std::size_t defined = 0;
        for (const auto& [file, days] : *s_stocks) {
            const Lines got = formulaValues(def.name, days);
            // The loop versions see the same stored days, converted by bars().
            const Lines want = def.plain(bars(days));
            ASSERT_EQ(got.size(), want.size()) << def.name;
            for (std::size_t k = 0; k < got.size(); ++k) {
                expectSame(got[k], want[k], 1e-9, file + " " + def.name + " line " + std::to_string(k + 1));
                // Counts defined values across all lines and stocks for the later check.
                defined += static_cast<std::size_t>(
                    std::count_if(got[k].begin(), got[k].end(), [](double v) { return !nan(v); }));
            }
        }
        // Most days have values: a definition undefined everywhere would agree trivially.
        EXPECT_GT(defined, 40u * 500) << def.name;
    }
}

// Screening every real stock with references to the built-in KDJ finds the days a plain KDJ
// finds. As written in the request, J below 0 on the day K crosses above D, it finds none: on
// such a day J = K + 2(K − D) > K ≥ 0. J below 0 the day before the cross finds some.
TEST_F(BuiltinOnSample, ScreeningWithReferencesFindsThePlainKdjDays) {
    // One screening expression, how many days before the cross J is tested, and whether any stock
    // should match.
    struct Row {
        const char* text;
        std::size_t jDay;  // days before the cross on which J is below 0
        bool someHits;
    };
    for (const Row& r : {Row{"\"KDJ.J\"<0 AND CROSS(\"KDJ.K\",\"KDJ.D\")", 0, false},
                         Row{"REF(KDJ.J,1)<0 AND CROSS(KDJ.K,KDJ.D)", 1, true}}) {
        const CompiledFormula f = compiled(r.text);
        // Only the last 1000 days of each stock are screened.
        constexpr std::size_t kWindow = 1000;
        std::map<std::string, std::vector<std::int32_t>> got;
        for (Market market : {Market::Shanghai, Market::Shenzhen}) {
            ASSERT_TRUE(readEvents(Store(app()), market)->empty());  // stored days are the formula's days
            auto outcome = runExpressionScreening(app(), market, f, kWindow);
            ASSERT_TRUE(outcome) << outcome.error().message();
            // Keyed by file name so the keys line up with s_stocks.
            for (const ScreenedStock& s : outcome->listed) got[s.entry.codeText() + ".day"] = s.dates;
        }
        std::size_t hits = 0;
        for (const auto& [file, days] : *s_stocks) {
            const Lines kdj = plainKdj(bars(days));
            const Series &k = kdj[0], &d = kdj[1], &j = kdj[2];
            std::vector<std::int32_t> want;
            // The start is the later of day 1 and the window's first day, for example day 500 for
            // 1500 days. Day 1 is the earliest start because a cross needs the previous day.
            for (std::size_t i = days.size() > kWindow ? days.size() - kWindow : 1; i < days.size(); ++i)
                if (j[i - r.jDay] < 0 && k[i] > d[i] && k[i - 1] <= d[i - 1]) want.push_back(days[i].Date);
            EXPECT_EQ(got[file], want) << r.text << ' ' << file;
            hits += want.size();
        }
        // Any hit at all must agree with the row's expectation.
        EXPECT_EQ(hits > 0, r.someHits) << r.text << ' ' << hits;
    }
}

// Reference values of one real stock, worked out from its bars by hand for the last day.
TEST_F(BuiltinOnSample, PsyOfTheLastDayCountsItsRisingDays) {
    // The first stock read back from the store.
    const auto& [file, days] = s_stocks->front();
    const Bars b = bars(days);
    const std::size_t last = b.size() - 1;
    int rising = 0;
    // Compares the last 12 closes each with the day before, so at least 13 days are needed; each
    // true comparison adds 1.
    for (std::size_t i = last - 11; i <= last; ++i) rising += b.close[i] > b.close[i - 1];
    // For example, 7 rising days give 7/12·100 ≈ 58.33.
    EXPECT_DOUBLE_EQ(formulaValues("PSY", days)[0][last], rising / 12.0 * 100) << file;
}

}  // namespace
}  // namespace hf::test
