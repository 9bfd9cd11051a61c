/*
 * Implements the language's built-in functions and the table the compiler looks them up in. Each
 * function takes a CallColumns of operand columns and returns one column of the same length, with
 * kNoValue on days without a value. Windowed functions go through window or windowSums, and
 * running ones through since. table() builds its rows once, in a function-local static, then
 * appends the standard-indicator and look-ahead functions once; functionIndex maps a name, after
 * aliases, to its row.
 */
#include "formula/functions.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "formula/look_ahead.h"
#include "formula/series_loops.h"
#include "formula/standard_functions.h"

namespace hf {
namespace {

using namespace series_loops;

// The sum of each complete window of n days, finished by finish: every sum adds its window
// oldest first from 0, as a plain loop does, so the results are the same to the last bit. Four
// neighbouring days are summed side by side where their windows are all complete: four
// independent chains of additions instead of one (moving sums would be faster still, but round
// differently).
template <typename Finish>
Series windowSums(const Series& x, int n, Finish finish) {
    Series out(x.size(), kNoValue);
    const auto width = static_cast<std::size_t>(n);
    const double* v = x.data();
    // A day's window is complete once run plus that day reaches the width; any undefined day
    // resets run to 0.
    std::size_t run = 0;  // defined values ending just before day i
    std::size_t i = 0;
    while (i < x.size()) {
        // Four days at a time run only when all four fit in the column, day i's window is
        // complete, and all four days are defined, so the windows of i..i+3 are complete too.
        if (i + 4 <= x.size() && run + 1 >= width && defined(v[i]) && defined(v[i + 1]) && defined(v[i + 2]) &&
            defined(v[i + 3])) {
            // w is the first day of day i's window; s1 to s3 use the same window moved on by 1 to
            // 3 days. With width 3 and i = 5: s0 = v3+v4+v5 and s3 = v6+v7+v8.
            const double* w = v + (i + 1 - width);
            double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
            for (std::size_t k = 0; k < width; ++k) {
                s0 += w[k];
                s1 += w[k + 1];
                s2 += w[k + 2];
                s3 += w[k + 3];
            }
            out[i] = finiteOr(finish(s0));
            out[i + 1] = finiteOr(finish(s1));
            out[i + 2] = finiteOr(finish(s2));
            out[i + 3] = finiteOr(finish(s3));
            // All four days were defined, so run grows by four.
            run += 4;
            i += 4;
            continue;
        }
        run = defined(v[i]) ? run + 1 : 0;
        // One day at a time: once run reaches the width, the window i+1−width..i is summed oldest
        // first.
        if (run >= width) {
            double s = 0;
            for (std::size_t k = i + 1 - width; k <= i; ++k) s += v[k];
            out[i] = finiteOr(finish(s));
        }
        ++i;
    }
    return out;
}

Series ma(const CallColumns& a) {
    const int n = a.n(1);
    // MA divides each complete window's sum by N.
    return windowSums(a.x(0), n, [n](double sum) { return sum / n; });
}

Series sum(const CallColumns& a) {
    const Series& x = a.x(0);
    // SUM with N = 0 is a running sum from 0 since the first day.
    if (a.n(1) == 0) return since(x, 0.0, [](double& s, double v) { return s += v; });
    return windowSums(x, a.n(1), [](double s) { return s; });
}

// Sample standard deviation: √(Σ(x − mean)² ÷ (N − 1)); undefined for N = 1.
Series std_(const CallColumns& a) {
    const Series& x = a.x(0);
    const int n = a.n(1);
    return window(x, n, [&](std::size_t f, std::size_t l) {
        double s = 0;
        for (std::size_t k = f; k <= l; ++k) s += x[k];
        // Two passes: the mean first, then the squared deviations from it.
        const double mean = s / n;
        double squares = 0;
        for (std::size_t k = f; k <= l; ++k) squares += (x[k] - mean) * (x[k] - mean);
        // For N = 1 the divisor N − 1 would be 0, so the value is undefined.
        return n > 1 ? std::sqrt(squares / (n - 1)) : kNoValue;
    });
}

template <typename Better>
Series extreme(const CallColumns& a, Better better) {
    const Series& x = a.x(0);
    // With N = 0 the extreme runs since the first day: an undefined best takes v, a defined best
    // is replaced only by a better v. HHV over 3, 5, 4 gives 3, 5, 5.
    if (a.n(1) == 0)
        return since(x, kNoValue,
                     [&](double& best, double v) { return best = defined(best) && !better(v, best) ? best : v; });
    return window(x, a.n(1), [&](std::size_t f, std::size_t l) {
        // Within a window the first day starts the best and only a strictly better value replaces
        // it.
        double best = x[f];
        for (std::size_t k = f + 1; k <= l; ++k)
            if (better(x[k], best)) best = x[k];
        return best;
    });
}
Series hhv(const CallColumns& a) { return extreme(a, std::greater<double>()); }
Series llv(const CallColumns& a) { return extreme(a, std::less<double>()); }

Series count(const CallColumns& a) {
    const Series& x = a.x(0);
    // COUNT with N = 0 counts the days the condition held since the first day.
    if (a.n(1) == 0) return since(x, 0.0, [](double& c, double v) { return c += holds(v) ? 1 : 0; });
    return window(x, a.n(1), [&](std::size_t f, std::size_t l) {
        return static_cast<double>(
            std::count_if(x.begin() + static_cast<long>(f), x.begin() + static_cast<long>(l) + 1, holds));
    });
}

Series every(const CallColumns& a) {
    const Series& x = a.x(0);
    // EVERY is 1 when every day of the window holds; EXIST below is 1 when any day holds.
    return window(x, a.n(1), [&](std::size_t f, std::size_t l) {
        return std::all_of(x.begin() + static_cast<long>(f), x.begin() + static_cast<long>(l) + 1, holds) ? 1.0 : 0.0;
    });
}

Series exist(const CallColumns& a) {
    const Series& x = a.x(0);
    return window(x, a.n(1), [&](std::size_t f, std::size_t l) {
        return std::any_of(x.begin() + static_cast<long>(f), x.begin() + static_cast<long>(l) + 1, holds) ? 1.0 : 0.0;
    });
}

// Y = (w·X + (d − w)·Y′) ÷ d from the first defined X (Y = X there).
Series smoothing(const Series& x, double w, double d) {
    // The first defined X starts Y. EMA(X,3) has w = 2 and d = 4, so Y = (2X + 2Y′) ÷ 4;
    // SMA(X,N,M) has w = M and d = N.
    return since(x, kNoValue, [&](double& y, double v) { return y = defined(y) ? (w * v + (d - w) * y) / d : v; });
}
Series ema(const CallColumns& a) { return smoothing(a.x(0), 2, a.n(1) + 1); }
Series sma(const CallColumns& a) { return smoothing(a.x(0), a.n(2), a.n(1)); }

Series ref(const CallColumns& a) {
    const Series& x = a.x(0);
    // The first N days have no earlier value and stay undefined; REF(X,0) copies X.
    const auto n = static_cast<std::size_t>(a.n(1));
    Series out(x.size(), kNoValue);
    for (std::size_t i = n; i < x.size(); ++i) out[i] = x[i - n];
    return out;
}

Series cross(const CallColumns& a) {
    const Series& p = a.x(0);
    const Series& q = a.x(1);
    Series out(p.size(), kNoValue);
    // Day 0 has no day before it and stays undefined; all four values must be defined.
    for (std::size_t i = 1; i < p.size(); ++i)
        if (defined(p[i]) && defined(q[i]) && defined(p[i - 1]) && defined(q[i - 1]))
            out[i] = p[i] > q[i] && p[i - 1] <= q[i - 1] ? 1 : 0;
    return out;
}

// Days since X last held: 0 on such a day, undefined before the first.
Series barsLast(const CallColumns& a) {
    const Series& x = a.x(0);
    Series out(x.size(), kNoValue);
    std::optional<std::size_t> last;
    for (std::size_t i = 0; i < x.size(); ++i) {
        // An undefined day stays undefined and does not move the last day the condition held.
        if (!defined(x[i])) continue;
        if (holds(x[i])) last = i;
        // A condition held on day 2 and not after gives 3 on day 5.
        if (last) out[i] = static_cast<double>(i - *last);
    }
    return out;
}

Series if_(const CallColumns& a) {
    const Series& c = a.x(0);
    Series out(c.size(), kNoValue);
    for (std::size_t i = 0; i < c.size(); ++i)
        if (defined(c[i])) out[i] = holds(c[i]) ? a.x(1)[i] : a.x(2)[i];
    return out;
}

Series abs_(const CallColumns& a) {
    return eachDay(a.x(0), [](double v) { return std::fabs(v); });
}
Series sqrt_(const CallColumns& a) {
    return eachDay(a.x(0), [](double v) { return std::sqrt(v); });
}
Series ln(const CallColumns& a) {
    // LN of a value that is 0 or negative is undefined.
    return eachDay(a.x(0), [](double v) { return v > 0 ? std::log(v) : kNoValue; });
}
Series pow_(const CallColumns& a) {
    return eachPair(a, [](double b, double e) { return std::pow(b, e); });
}
Series max_(const CallColumns& a) {
    return eachPair(a, [](double p, double q) { return p > q ? p : q; });
}
Series min_(const CallColumns& a) {
    return eachPair(a, [](double p, double q) { return p < q ? p : q; });
}

// A ≤ X ≤ B, or B ≤ X ≤ A.
Series between(const CallColumns& a) {
    const Series& x = a.x(0);
    Series out(x.size(), kNoValue);
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double v = x[i], lo = a.x(1)[i], hi = a.x(2)[i];
        // Either bound may be the lower one: X = 5 between A = 7 and B = 3 gives 1.
        if (defined(v) && defined(lo) && defined(hi)) out[i] = (lo <= v && v <= hi) || (hi <= v && v <= lo) ? 1 : 0;
    }
    return out;
}

constexpr FunctionParam kX{"X", ParamKind::Series};
constexpr FunctionParam kN{"N", ParamKind::Count};
// Used where N = 0 means "since the first day".
constexpr FunctionParam kN0{"N", ParamKind::CountOrZero};

const std::vector<FunctionSpec>& table() {
    // A row's position is the index functionIndex returns; rows appended below come after these.
    static std::vector<FunctionSpec> functions = {
        {"MA", {kX, kN}, Memory::Window, ma},
        {"EMA", {kX, kN}, Memory::Whole, ema},
        {"SMA", {kX, kN, {"M", ParamKind::Count}}, Memory::Whole, sma},
        {"REF", {kX, kN0}, Memory::Shift, ref},
        {"HHV", {kX, kN0}, Memory::Window, hhv},
        {"LLV", {kX, kN0}, Memory::Window, llv},
        {"SUM", {kX, kN0}, Memory::Window, sum},
        {"STD", {kX, kN}, Memory::Window, std_},
        {"COUNT", {kX, kN0}, Memory::Window, count},
        {"EVERY", {kX, kN}, Memory::Window, every},
        {"EXIST", {kX, kN}, Memory::Window, exist},
        {"CROSS", {{"A", ParamKind::Series}, {"B", ParamKind::Series}}, Memory::OneDay, cross},
        {"BARSLAST", {kX}, Memory::Whole, barsLast},
        {"IF", {kX, {"A", ParamKind::Series}, {"B", ParamKind::Series}}, Memory::None, if_},
        {"ABS", {kX}, Memory::None, abs_},
        {"MAX", {{"A", ParamKind::Series}, {"B", ParamKind::Series}}, Memory::None, max_},
        {"MIN", {{"A", ParamKind::Series}, {"B", ParamKind::Series}}, Memory::None, min_},
        {"SQRT", {kX}, Memory::None, sqrt_},
        {"LN", {kX}, Memory::None, ln},
        {"POW", {kX, {"Y", ParamKind::Series}}, Memory::None, pow_},
        {"BETWEEN", {kX, {"A", ParamKind::Series}, {"B", ParamKind::Series}}, Memory::None, between},
    };
    // The lambda runs once, on the first call, after the vector is built, so the standard and
    // look-ahead rows are appended once only.
    static const bool withStandard = [] {
        for (FunctionSpec& f : standardIndicatorFunctions()) functions.push_back(std::move(f));
        for (FunctionSpec& f : lookAheadFunctions()) functions.push_back(std::move(f));
        return true;
    }();
    static_cast<void>(withStandard);
    return functions;
}

}  // namespace

// The span refers to the static vector, which is not changed after the first call.
std::span<const FunctionSpec> functionTable() { return table(); }

int functionIndex(std::string_view upperName) {
    // Other names of the same rule.
    if (upperName == "IFELSE") upperName = "IF";
    if (upperName == "EXPMA") upperName = "EMA";
    const auto& t = table();
    // Linear search by exact name; the name must already be upper case, and −1 is returned when no
    // row matches.
    for (std::size_t k = 0; k < t.size(); ++k)
        if (t[k].name == upperName) return static_cast<int>(k);
    return -1;
}

}  // namespace hf
