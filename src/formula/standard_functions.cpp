#include "formula/standard_functions.h"

#include <cmath>
#include <cstddef>
#include <optional>

#include "formula/series_loops.h"

namespace hf {
namespace {

using namespace series_loops;

// Mean absolute deviation of the last N values from their mean.
Series avedev(const CallColumns& a) {
    const Series& x = a.x(0);
    const int n = a.n(1);
    return window(x, n, [&](std::size_t f, std::size_t l) {
        double sum = 0;
        for (std::size_t k = f; k <= l; ++k) sum += x[k];
        const double mean = sum / n;
        double deviations = 0;
        for (std::size_t k = f; k <= l; ++k) deviations += std::fabs(x[k] - mean);
        return deviations / n;
    });
}

// Weighted mean of the last N values, the oldest weighing 1 and the newest N.
Series wma(const CallColumns& a) {
    const Series& x = a.x(0);
    const int n = a.n(1);
    return window(x, n, [&](std::size_t f, std::size_t l) {
        double sum = 0;
        for (std::size_t k = f; k <= l; ++k) sum += static_cast<double>(k - f + 1) * x[k];
        return sum / (n * (n + 1) / 2.0);
    });
}

// The least-squares line through the last N values, the oldest at t = 0: its slope and the
// line's value at the newest day. Undefined for N = 1.
struct Line {
    double slope, intercept;
};
Line leastSquares(const Series& x, std::size_t f, std::size_t l) {
    double st = 0, sx = 0, stt = 0, stx = 0;
    for (std::size_t k = f; k <= l; ++k) {
        const auto t = static_cast<double>(k - f);
        st += t;
        sx += x[k];
        stt += t * t;
        stx += t * x[k];
    }
    const auto n = static_cast<double>(l - f + 1);
    const double slope = (n * stx - st * sx) / (n * stt - st * st);
    return {slope, (sx - slope * st) / n};
}
Series slope(const CallColumns& a) {
    const Series& x = a.x(0);
    return window(x, a.n(1), [&](std::size_t f, std::size_t l) { return leastSquares(x, f, l).slope; });
}
Series forcast(const CallColumns& a) {
    const Series& x = a.x(0);
    return window(x, a.n(1), [&](std::size_t f, std::size_t l) {
        const Line line = leastSquares(x, f, l);
        return line.intercept + line.slope * static_cast<double>(l - f);
    });
}

// Days since the highest (lowest) of the last N values, 0 when it is today; of equal values the
// newest counts. N = 0: since the first day, counted in days.
template <typename AtLeastAsGood>
Series barsToExtreme(const CallColumns& a, AtLeastAsGood atLeastAsGood) {
    const Series& x = a.x(0);
    const int n = a.n(1);
    if (n > 0)
        return window(x, n, [&](std::size_t f, std::size_t l) {
            std::size_t best = f;
            for (std::size_t k = f + 1; k <= l; ++k)
                if (atLeastAsGood(x[k], x[best])) best = k;
            return static_cast<double>(l - best);
        });
    Series out(x.size(), kNoValue);
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (!defined(x[i])) continue;
        if (!best || atLeastAsGood(x[i], x[*best])) best = i;
        out[i] = static_cast<double>(i - *best);
    }
    return out;
}
Series hhvbars(const CallColumns& a) {
    return barsToExtreme(a, [](double v, double best) { return v >= best; });
}
Series llvbars(const CallColumns& a) {
    return barsToExtreme(a, [](double v, double best) { return v <= best; });
}

// Y = A·X + (1 − A)·Y′, Y = X on the first day X and A are both defined; a day either is
// undefined is undefined and leaves Y alone.
Series dma(const CallColumns& a) {
    const Series& x = a.x(0);
    const Series& w = a.x(1);
    Series out(x.size(), kNoValue);
    double y = kNoValue;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (!defined(x[i]) || !defined(w[i])) continue;
        y = defined(y) ? w[i] * x[i] + (1 - w[i]) * y : x[i];
        out[i] = finiteOr(y);
    }
    return out;
}

// The fewest days back from today (today counting 1) whose values of X add up to at least A;
// undefined when the sum never gets there or an undefined value comes first.
Series sumbars(const CallColumns& a) {
    const Series& x = a.x(0);
    const Series& target = a.x(1);
    Series out(x.size(), kNoValue);
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (!defined(target[i])) continue;
        double sum = 0;
        for (std::size_t k = i + 1; k-- > 0;) {
            if (!defined(x[k])) break;
            sum += x[k];
            if (sum >= target[i]) {
                out[i] = static_cast<double>(i - k + 1);
                break;
            }
        }
    }
    return out;
}

// 1 on a day X holds, then 0 for the next N days whatever X does; undefined days are undefined
// and count among the N.
Series filter(const CallColumns& a) {
    const Series& x = a.x(0);
    const auto n = static_cast<std::size_t>(a.n(1));
    Series out(x.size(), kNoValue);
    std::optional<std::size_t> last;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (!defined(x[i])) continue;
        const bool quiet = last && i - *last <= n;
        out[i] = !quiet && holds(x[i]) ? 1 : 0;
        if (out[i] == 1) last = i;
    }
    return out;
}

// Days from the first defined X to today, counting both (1 on the first).
Series barscount(const CallColumns& a) {
    const Series& x = a.x(0);
    Series out(x.size(), kNoValue);
    std::optional<std::size_t> first;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (!defined(x[i])) continue;
        if (!first) first = i;
        out[i] = static_cast<double>(i - *first + 1);
    }
    return out;
}

// Days since X first held (0 on that day); undefined before.
Series barssince(const CallColumns& a) {
    const Series& x = a.x(0);
    Series out(x.size(), kNoValue);
    std::optional<std::size_t> first;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (!defined(x[i])) continue;
        if (!first && holds(x[i])) first = i;
        if (first) out[i] = static_cast<double>(i - *first);
    }
    return out;
}

// X on the last day COND held (today when it holds today); undefined before the first.
Series valuewhen(const CallColumns& a) {
    const Series& cond = a.x(0);
    const Series& x = a.x(1);
    Series out(cond.size(), kNoValue);
    double last = kNoValue;
    for (std::size_t i = 0; i < cond.size(); ++i) {
        if (!defined(cond[i])) continue;
        if (holds(cond[i])) last = x[i];
        out[i] = last;
    }
    return out;
}

// X held on every day from A days ago to B days ago (A = 0: from the first day; B = 0: to
// today); undefined when the span reaches before the first day or holds an undefined day.
Series last(const CallColumns& a) {
    const Series& x = a.x(0);
    const auto from = static_cast<std::size_t>(a.n(1)), to = static_cast<std::size_t>(a.n(2));
    Series out(x.size(), kNoValue);
    for (std::size_t i = 0; i < x.size(); ++i) {
        if ((from > 0 && i < from) || i < to) continue;
        const std::size_t first = from == 0 ? 0 : i - from;
        bool all = true, allDefined = true;
        for (std::size_t k = first; k <= i - to; ++k) {
            allDefined = allDefined && defined(x[k]);
            all = all && holds(x[k]);
        }
        if (allDefined) out[i] = all ? 1 : 0;
    }
    return out;
}

// A crosses above B today after being below it on each of the N days before.
Series longcross(const CallColumns& a) {
    const Series& p = a.x(0);
    const Series& q = a.x(1);
    const auto n = static_cast<std::size_t>(a.n(2));
    Series out(p.size(), kNoValue);
    for (std::size_t i = n; i < p.size(); ++i) {
        bool allDefined = true, below = true;
        for (std::size_t k = i - n; k <= i; ++k) {
            allDefined = allDefined && defined(p[k]) && defined(q[k]);
            if (k < i) below = below && p[k] < q[k];
        }
        if (allDefined) out[i] = below && p[i] > q[i] ? 1 : 0;
    }
    return out;
}

// X rose (fell) on each of the last N days: X today > (<) X a day before, and so on N times.
template <typename Step>
Series runOfDays(const CallColumns& a, Step step) {
    const Series& x = a.x(0);
    const auto n = static_cast<std::size_t>(a.n(1));
    Series out(x.size(), kNoValue);
    for (std::size_t i = n; i < x.size(); ++i) {
        bool allDefined = defined(x[i - n]), run = true;
        for (std::size_t k = i - n + 1; k <= i; ++k) {
            allDefined = allDefined && defined(x[k]);
            run = run && step(x[k - 1], x[k]);
        }
        if (allDefined) out[i] = run ? 1 : 0;
    }
    return out;
}
Series upnday(const CallColumns& a) {
    return runOfDays(a, [](double before, double after) { return after > before; });
}
Series downnday(const CallColumns& a) {
    return runOfDays(a, [](double before, double after) { return after < before; });
}

// X > Y on each of the last N days.
Series nday(const CallColumns& a) {
    const Series& x = a.x(0);
    const Series& y = a.x(1);
    const auto n = static_cast<std::size_t>(a.n(2));
    Series out(x.size(), kNoValue);
    for (std::size_t i = n - 1; i < x.size(); ++i) {
        bool allDefined = true, above = true;
        for (std::size_t k = i + 1 - n; k <= i; ++k) {
            allDefined = allDefined && defined(x[k]) && defined(y[k]);
            above = above && x[k] > y[k];
        }
        if (allDefined) out[i] = above ? 1 : 0;
    }
    return out;
}

Series mod(const CallColumns& a) {
    return eachPair(a, [](double p, double q) { return std::fmod(p, q); });
}
Series round_(const CallColumns& a) {
    return eachDay(a.x(0), [](double v) { return std::round(v); });
}
Series sign(const CallColumns& a) {
    return eachDay(a.x(0), [](double v) { return v > 0 ? 1.0 : v < 0 ? -1.0 : 0.0; });
}
Series ceiling(const CallColumns& a) {
    return eachDay(a.x(0), [](double v) { return std::ceil(v); });
}
Series floor_(const CallColumns& a) {
    return eachDay(a.x(0), [](double v) { return std::floor(v); });
}
Series intpart(const CallColumns& a) {
    return eachDay(a.x(0), [](double v) { return std::trunc(v); });
}
Series exp_(const CallColumns& a) {
    return eachDay(a.x(0), [](double v) { return std::exp(v); });
}
Series log_(const CallColumns& a) {
    return eachDay(a.x(0), [](double v) { return v > 0 ? std::log10(v) : kNoValue; });
}

constexpr FunctionParam kX{"X", ParamKind::Series};
constexpr FunctionParam kN{"N", ParamKind::Count};
constexpr FunctionParam kN0{"N", ParamKind::CountOrZero};
constexpr FunctionParam kA{"A", ParamKind::Series};
constexpr FunctionParam kB{"B", ParamKind::Series};

}  // namespace

std::vector<FunctionSpec> standardIndicatorFunctions() {
    return {
        {"DMA", {kX, kA}, Memory::Whole, dma},
        {"AVEDEV", {kX, kN}, Memory::Window, avedev},
        {"WMA", {kX, kN}, Memory::Window, wma},
        {"SLOPE", {kX, kN}, Memory::Window, slope},
        {"FORCAST", {kX, kN}, Memory::Window, forcast},
        {"HHVBARS", {kX, kN0}, Memory::Window, hhvbars},
        {"LLVBARS", {kX, kN0}, Memory::Window, llvbars},
        {"SUMBARS", {kX, kA}, Memory::Whole, sumbars},
        {"FILTER", {kX, kN}, Memory::Whole, filter},
        {"BARSCOUNT", {kX}, Memory::Whole, barscount},
        {"BARSSINCE", {kX}, Memory::Whole, barssince},
        {"VALUEWHEN", {{"COND", ParamKind::Series}, kX}, Memory::Whole, valuewhen},
        {"LAST", {kX, {"A", ParamKind::CountOrZero}, {"B", ParamKind::CountOrZero}}, Memory::Whole, last},
        {"LONGCROSS", {kA, kB, kN}, Memory::Whole, longcross},
        {"UPNDAY", {kX, kN}, Memory::Shift, upnday},
        {"DOWNNDAY", {kX, kN}, Memory::Shift, downnday},
        {"NDAY", {kX, {"Y", ParamKind::Series}, kN}, Memory::Whole, nday},
        {"MOD", {kA, kB}, Memory::None, mod},
        {"ROUND", {kX}, Memory::None, round_},
        {"SIGN", {kX}, Memory::None, sign},
        {"CEILING", {kX}, Memory::None, ceiling},
        {"FLOOR", {kX}, Memory::None, floor_},
        {"INTPART", {kX}, Memory::None, intpart},
        {"EXP", {kX}, Memory::None, exp_},
        {"LOG", {kX}, Memory::None, log_},
    };
}

}  // namespace hf
