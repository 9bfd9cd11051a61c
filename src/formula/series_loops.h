#pragma once

// The loops the functions of the formula language are written with: each day alone, a window
// of n complete days, or a state carried from the first defined day. Undefined values are NaN;
// a computation that leaves the finite numbers is undefined too.

#include <cmath>
#include <cstddef>

#include "formula/functions.h"
#include "indicators/series.h"

namespace hf::series_loops {

inline bool defined(double v) { return !std::isnan(v); }
inline double finiteOr(double v) { return std::isfinite(v) ? v : kNoValue; }

// Applies f to each day of a one-series call.
template <typename F>
Series eachDay(const Series& x, F f) {
    Series out(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) out[i] = defined(x[i]) ? finiteOr(f(x[i])) : kNoValue;
    return out;
}

// A moving window of n days: the value of a day needs the day and the n − 1 before it, all
// defined. reduce(first, last) sees the window's indices, oldest first, and is only asked for
// complete windows.
template <typename Reduce>
Series window(const Series& x, int n, Reduce reduce) {
    Series out(x.size(), kNoValue);
    const auto width = static_cast<std::size_t>(n);
    std::size_t defined_run = 0;  // defined values ending at i
    for (std::size_t i = 0; i < x.size(); ++i) {
        defined_run = defined(x[i]) ? defined_run + 1 : 0;
        if (defined_run >= width) out[i] = finiteOr(reduce(i + 1 - width, i));
    }
    return out;
}

// Since the first defined value: step folds each defined value into the state and gives the
// day's value; an undefined day is undefined and leaves the state alone.
template <typename State, typename Step>
Series since(const Series& x, State state, Step step) {
    Series out(x.size(), kNoValue);
    for (std::size_t i = 0; i < x.size(); ++i)
        if (defined(x[i])) out[i] = finiteOr(step(state, x[i]));
    return out;
}

// Applies f to each day of a two-series call; undefined where either is.
template <typename F>
Series eachPair(const CallColumns& a, F f) {
    const Series& p = a.x(0);
    const Series& q = a.x(1);
    Series out(p.size(), kNoValue);
    for (std::size_t i = 0; i < p.size(); ++i)
        if (defined(p[i]) && defined(q[i])) out[i] = finiteOr(f(p[i], q[i]));
    return out;
}

}  // namespace hf::series_loops
