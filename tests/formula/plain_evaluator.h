/*
 * Evaluates a compiled formula one node on one day at a time by plain recursion, the slow
 * reference the column evaluator is compared with. value dispatches on the node kind: fields and
 * statements are cached, operators go to binary, and every call goes to call. call handles the
 * window functions, CROSS, BARSLAST, IF and the plain arithmetic itself, after first offering the
 * name to standardFunction and then lookAheadFunction, each of which answers nullopt for names it
 * does not know. An undefined value is NaN, and every non-finite result becomes undefined too.
 */
#pragma once

// A plain evaluator of a checked formula, written from the rules of the language: one value of
// one node on one day at a time, recursively. The reference of the differential test and the
// baseline of the formula benchmark.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "formula/column_eval.h"
#include "formula/functions.h"

namespace hf::test {

// A value counts as a true condition when it is defined and nonzero.
inline bool holdsPlain(double v) { return !std::isnan(v) && v != 0; }
// Turns infinities, for example from an overflowing POW or EXP, into undefined.
inline double finite(double v) { return std::isfinite(v) ? v : kNoValue; }

class PlainEvaluator {
public:
    // Keeps references, so the formula and the source must outlive the evaluator.
    PlainEvaluator(const CompiledFormula& f, const SeriesSource& s) : m_f(f), m_s(s) {}

    double value(const Node& n, long i) {
        // Every day outside the series is undefined, which is how REF past the first day, REFX
        // past the last and CONST on an empty source come out undefined.
        if (i < 0 || i >= static_cast<long>(m_s.days())) return kNoValue;
        switch (n.kind) {
            case Node::Kind::Number:
                return finite(n.number);
            case Node::Kind::Field: {
                auto it = m_fields.find(n.field);
                // Each field is read from the source once, the first time a node asks for it, and
                // kept for the evaluator's lifetime.
                if (it == m_fields.end()) it = m_fields.emplace(n.field, m_s.field(n.field)).first;
                return it->second[static_cast<std::size_t>(i)];
            }
            case Node::Kind::Statement: {
                // Remembered per statement and day, so a name used often is not worked out again.
                const auto key = std::make_pair(n.statement, i);
                if (const auto it = m_known.find(key); it != m_known.end()) return it->second;
                return m_known[key] = value(m_f.statements[n.statement].value, i);
            }
            case Node::Kind::Negate:
                // Negating an undefined value leaves it undefined.
                return -value(n.operands[0], i);
            case Node::Kind::Not: {
                const double v = value(n.operands[0], i);
                return std::isnan(v) ? kNoValue : (v == 0 ? 1 : 0);
            }
            case Node::Kind::Binary:
                return binary(n, i);
            case Node::Kind::Call:
                return call(n, i);
        }
        return kNoValue;
    }

private:
    double binary(const Node& n, long i) {
        const double a = value(n.operands[0], i), b = value(n.operands[1], i);
        // An undefined operand makes the result undefined even for AND and OR, so "1 OR C" is
        // undefined on X's first day. The comparisons return 1 or 0.
        if (std::isnan(a) || std::isnan(b)) return kNoValue;
        switch (n.op) {
            case BinaryOp::Add:
                return finite(a + b);
            case BinaryOp::Subtract:
                return finite(a - b);
            case BinaryOp::Multiply:
                return finite(a * b);
            case BinaryOp::Divide:
                // Division by zero is undefined, for example C/(C-4) on a day with C = 4.
                return b == 0 ? kNoValue : finite(a / b);
            case BinaryOp::Greater:
                return a > b;
            case BinaryOp::Less:
                return a < b;
            case BinaryOp::GreaterEqual:
                return a >= b;
            case BinaryOp::LessEqual:
                return a <= b;
            case BinaryOp::Equal:
                return a == b;
            case BinaryOp::NotEqual:
                return a != b;
            case BinaryOp::And:
                return holdsPlain(a) && holdsPlain(b);
            case BinaryOp::Or:
                return holdsPlain(a) || holdsPlain(b);
        }
        return kNoValue;
    }

    // The n values of x ending on day i, oldest first; nothing unless all are defined.
    std::optional<std::vector<double>> lastValues(const Node& x, long i, int n) {
        // Fewer than n days up to day i means there is no full window.
        if (i + 1 < n) return std::nullopt;
        std::vector<double> out;
        for (long k = i - n + 1; k <= i; ++k) {
            const double v = value(x, k);
            if (std::isnan(v)) return std::nullopt;
            out.push_back(v);
        }
        return out;
    }

    // The defined values of x from the first day to day i; nothing when day i is undefined.
    std::optional<std::vector<double>> definedSoFar(const Node& x, long i) {
        // Undefined days before i are skipped, not treated as gaps.
        if (std::isnan(value(x, i))) return std::nullopt;
        std::vector<double> out;
        for (long k = 0; k <= i; ++k)
            if (const double v = value(x, k); !std::isnan(v)) out.push_back(v);
        return out;
    }

    // Recursive smoothing y = (w*x + (d-w)*y)/d, started at the first defined value and skipping
    // undefined days. EMA uses w = 2 and d = N+1, and SMA uses w = M and d = N. For EMA(C,3) on X:
    // 2, then (2*4 + 2*2)/4 = 3, then (2*8 + 2*3)/4 = 5.5.
    double smooth(const Node& x, long i, double w, double d) {
        const auto xs = definedSoFar(x, i);
        if (!xs) return kNoValue;
        double y = (*xs)[0];
        for (std::size_t k = 1; k < xs->size(); ++k) y = (w * (*xs)[k] + (d - w) * y) / d;
        return finite(y);
    }

    // The values a window function looks at: the last n, or with n = 0 every defined one so far.
    std::optional<std::vector<double>> windowOf(const Node& x, long i, int n) {
        return n == 0 ? definedSoFar(x, i) : lastValues(x, i, n);
    }

    double call(const Node& c, long i) {
        const std::string_view name = functionTable()[static_cast<std::size_t>(c.function)].name;
        const auto& a = c.operands;
        // The fixed count given as the second argument, or 0 when the call has none.
        const int n = c.counts.size() > 1 ? c.counts[1] : 0;
        auto arg = [&](std::size_t k) { return value(a[k], i); };
        if (name == "MA" || name == "SUM" || name == "STD" || name == "HHV" || name == "LLV" || name == "COUNT" ||
            name == "EVERY" || name == "EXIST") {
            const auto w = windowOf(a[0], i, n);
            if (!w) return kNoValue;
            double sum = 0;
            for (double v : *w) sum += v;
            if (name == "MA") return finite(sum / n);
            if (name == "SUM") return finite(sum);
            if (name == "STD") {
                double squares = 0;
                // Sample deviation with divisor n-1: for STD(C,2) on 2 and 4 the mean is 3, the
                // squares sum to 2, and the result is sqrt(2/1). A window of one is undefined.
                for (double v : *w) squares += (v - sum / n) * (v - sum / n);
                return n > 1 ? finite(std::sqrt(squares / (n - 1))) : kNoValue;
            }
            if (name == "HHV") return *std::max_element(w->begin(), w->end());
            if (name == "LLV") return *std::min_element(w->begin(), w->end());
            // COUNT, EVERY and EXIST all count the holding days in the window; EVERY compares that
            // count with the window size, and EXIST only checks it is above zero.
            const auto held = std::count_if(w->begin(), w->end(), holdsPlain);
            if (name == "COUNT") return static_cast<double>(held);
            if (name == "EVERY") return held == static_cast<long>(w->size());
            return held > 0;
        }
        // The standard functions are offered the name first, then the look-ahead ones; each
        // returns nullopt for a name it does not handle.
        if (const auto standard = standardFunction(c, name, i)) return *standard;
        if (const auto future = lookAheadFunction(c, name, i)) return *future;
        if (name == "EMA") return smooth(a[0], i, 2, n + 1);
        if (name == "SMA") return smooth(a[0], i, c.counts[2], n);
        // A count beyond the first day makes the day negative, which value answers as undefined.
        if (name == "REF") return value(a[0], i - n);
        if (name == "CROSS") {
            // A cross needs both series defined today and yesterday, p above q today and p at or
            // below q yesterday. CROSS(C,3) on X's day 2: 4 > 3 and 2 <= 3 gives 1.
            const double p = arg(0), q = arg(1), p1 = value(a[0], i - 1), q1 = value(a[1], i - 1);
            if (std::isnan(p) || std::isnan(q) || std::isnan(p1) || std::isnan(q1)) return kNoValue;
            return p > q && p1 <= q1;
        }
        if (name == "BARSLAST") {
            // Undefined days before today do not hold and are passed over; only today must be
            // defined.
            if (std::isnan(arg(0))) return kNoValue;
            for (long k = i; k >= 0; --k)
                if (holdsPlain(value(a[0], k))) return static_cast<double>(i - k);
            return kNoValue;
        }
        if (name == "IF") {
            const double x = arg(0);
            // Only the chosen branch is evaluated, and an undefined condition gives undefined.
            return std::isnan(x) ? kNoValue : holdsPlain(x) ? arg(1) : arg(2);
        }
        // From here each function needs its first one, two or three arguments defined, checked in
        // that order.
        const double x = arg(0);
        if (std::isnan(x)) return kNoValue;
        if (name == "ABS") return std::fabs(x);
        // A negative argument gives NaN, which finite turns into undefined.
        if (name == "SQRT") return finite(std::sqrt(x));
        if (name == "LN") return x > 0 ? finite(std::log(x)) : kNoValue;
        const double y = arg(1);
        if (std::isnan(y)) return kNoValue;
        if (name == "POW") return finite(std::pow(x, y));
        if (name == "MAX") return x > y ? x : y;
        if (name == "MIN") return x < y ? x : y;
        const double z = arg(2);
        if (std::isnan(z)) return kNoValue;
        // The bounds may come in either order.
        if (name == "BETWEEN") return (y <= x && x <= z) || (z <= x && x <= y);
        // Reached only by a function name no branch above handles.
        std::abort();  // a function without a plain rule here
    }

    // The functions of the standard indicators, each from its rule, day by day.
    std::optional<double> standardFunction(const Node& c, std::string_view name, long i) {
        const auto& a = c.operands;
        const int n = c.counts.size() > 1 ? c.counts[1] : 0;
        auto at = [&](std::size_t operand, long k) { return value(a[operand], k); };
        if (name == "AVEDEV" || name == "WMA" || name == "SLOPE" || name == "FORCAST") {
            // These four need all n last values defined.
            const auto w = lastValues(a[0], i, n);
            if (!w) return kNoValue;
            if (name == "AVEDEV") {
                double sum = 0;
                for (double v : *w) sum += v;
                double deviations = 0;
                for (double v : *w) deviations += std::fabs(v - sum / n);
                return finite(deviations / n);
            }
            if (name == "WMA") {
                double sum = 0;
                for (int k = 0; k < n; ++k) sum += (k + 1) * (*w)[static_cast<std::size_t>(k)];
                // Weights 1 to n from oldest to newest: WMA(C,2) on 2 and 4 gives (1*2 + 2*4)/3 =
                // 10/3.
                return finite(sum / (n * (n + 1) / 2.0));
            }
            // Least-squares line over t = 0 to n-1. For n = 1 both the numerator and the
            // denominator of b are zero, so the result is undefined.
            double st = 0, sx = 0, stt = 0, stx = 0;
            for (int t = 0; t < n; ++t) {
                const double v = (*w)[static_cast<std::size_t>(t)];
                st += t;
                sx += v;
                stt += static_cast<double>(t) * t;
                stx += t * v;
            }
            const double b = (n * stx - st * sx) / (n * stt - st * st);
            if (name == "SLOPE") return finite(b);
            // FORCAST is the fitted line's value at today, t = n-1. On 2 and 4: b = 2, the
            // intercept is (6-2)/2 = 2, and 2 + 2*1 = 4.
            return finite((sx - b * st) / n + b * (n - 1));
        }
        if (name == "HHVBARS" || name == "LLVBARS") {
            // Today must be defined, and with n > 0 so must every day of the window; with n = 0
            // every defined day so far is searched.
            if (std::isnan(at(0, i)) || (n > 0 && !lastValues(a[0], i, n))) return kNoValue;
            long best = -1;
            for (long k = n > 0 ? i - n + 1 : 0; k <= i; ++k) {
                const double v = at(0, k);
                if (std::isnan(v)) continue;
                // Ties go to the later day because the test uses >= or <=.
                const bool better = best < 0 || (name == "HHVBARS" ? v >= at(0, best) : v <= at(0, best));
                if (better) best = k;
            }
            return static_cast<double>(i - best);
        }
        // Per-day weight w from the second argument: y = w*x + (1-w)*y, started on the first day
        // both are defined and skipping days where either is not. Today's value is undefined
        // unless both are defined today.
        if (name == "DMA") {
            double y = kNoValue;
            for (long k = 0; k <= i; ++k) {
                const double x = at(0, k), w = at(1, k);
                if (std::isnan(x) || std::isnan(w)) continue;
                y = std::isnan(y) ? x : w * x + (1 - w) * y;
            }
            if (std::isnan(at(0, i)) || std::isnan(at(1, i))) return kNoValue;
            return finite(y);
        }
        // Days back from today, today counted, until the running sum reaches the target. An
        // undefined day met first gives undefined: SUMBARS(C,10) on X's day 2 adds 4 and 2, then
        // meets day 0.
        if (name == "SUMBARS") {
            const double target = at(1, i);
            if (std::isnan(target)) return kNoValue;
            double sum = 0;
            for (long k = i; k >= 0; --k) {
                if (std::isnan(at(0, k))) return kNoValue;
                sum += at(0, k);
                if (sum >= target) return static_cast<double>(i - k + 1);
            }
            return kNoValue;
        }
        // Replays from the first day. A holding day is kept only when more than n days have passed
        // since the last kept one. Undefined days are skipped but still count toward that
        // distance: FILTER(C>3,1) keeps X's days 2, 4 and 6 but not 5.
        if (name == "FILTER") {
            if (std::isnan(at(0, i))) return kNoValue;
            long last = -1;
            double today = 0;
            for (long k = 0; k <= i; ++k) {
                if (std::isnan(at(0, k))) continue;
                today = (last < 0 || k - last > n) && holdsPlain(at(0, k)) ? 1 : 0;
                if (today == 1) last = k;
            }
            return today;
        }
        if (name == "BARSCOUNT" || name == "BARSSINCE") {
            if (std::isnan(at(0, i))) return kNoValue;
            for (long k = 0; k <= i; ++k) {
                const double v = at(0, k);
                // BARSCOUNT counts the days since the first defined day, inclusive; BARSSINCE
                // counts the days since the first day the condition held.
                if (name == "BARSCOUNT" && !std::isnan(v)) return static_cast<double>(i - k + 1);
                if (name == "BARSSINCE" && holdsPlain(v)) return static_cast<double>(i - k);
            }
            return kNoValue;
        }
        if (name == "VALUEWHEN") {
            if (std::isnan(at(0, i))) return kNoValue;
            // The second argument on the latest holding day, which may itself be undefined.
            for (long k = i; k >= 0; --k)
                if (holdsPlain(at(0, k))) return at(1, k);
            return kNoValue;
        }
        if (name == "LAST") {
            // LAST(X,A,B): X must be defined and hold on every day from A days ago through B days
            // ago; A = 0 starts at the first day.
            const long from = c.counts[1], to = c.counts[2];
            if ((from > 0 && i < from) || i < to) return kNoValue;
            bool all = true;
            for (long k = from == 0 ? 0 : i - from; k <= i - to; ++k) {
                if (std::isnan(at(0, k))) return kNoValue;
                all = all && holdsPlain(at(0, k));
            }
            return all ? 1 : 0;
        }
        if (name == "LONGCROSS" || name == "NDAY") {
            // The day count is the third argument. LONGCROSS needs a below b on each of the N days
            // before today and above it today; NDAY needs a above b on each of the last N days,
            // today included.
            const long days = c.counts[2];
            const long first = name == "LONGCROSS" ? i - days : i - days + 1;
            if (first < 0) return kNoValue;
            bool rule = true;
            for (long k = first; k <= i; ++k) {
                const double p = at(0, k), q = at(1, k);
                if (std::isnan(p) || std::isnan(q)) return kNoValue;
                if (name == "NDAY")
                    rule = rule && p > q;
                else
                    rule = rule && (k < i ? p < q : p > q);
            }
            return rule ? 1 : 0;
        }
        if (name == "UPNDAY" || name == "DOWNNDAY") {
            // Needs n+1 defined days, each of the last n strictly above (UPNDAY) or below
            // (DOWNNDAY) the day before it.
            if (i < n) return kNoValue;
            bool run = true;
            for (long k = i - n; k <= i; ++k) {
                if (std::isnan(at(0, k))) return kNoValue;
                if (k > i - n) run = run && (name == "UPNDAY" ? at(0, k) > at(0, k - 1) : at(0, k) < at(0, k - 1));
            }
            return run ? 1 : 0;
        }
        const double x = at(0, i);
        // std::round sends halves away from zero, so 2/4 rounds to 1 and -2/4 to -1; INTPART
        // truncates toward zero.
        if (name == "ROUND") return std::isnan(x) ? kNoValue : finite(std::round(x));
        if (name == "SIGN") return std::isnan(x) ? kNoValue : x > 0 ? 1.0 : x < 0 ? -1.0 : 0.0;
        if (name == "CEILING") return std::isnan(x) ? kNoValue : finite(std::ceil(x));
        if (name == "FLOOR") return std::isnan(x) ? kNoValue : finite(std::floor(x));
        if (name == "INTPART") return std::isnan(x) ? kNoValue : finite(std::trunc(x));
        if (name == "EXP") return std::isnan(x) ? kNoValue : finite(std::exp(x));
        if (name == "LOG") return std::isnan(x) || x <= 0 ? kNoValue : finite(std::log10(x));
        if (name == "MOD") {
            const double y = at(1, i);
            // fmod gives a result with the sign of x, and a zero divisor gives NaN, which finite
            // makes undefined.
            return std::isnan(x) || std::isnan(y) ? kNoValue : finite(std::fmod(x, y));
        }
        return std::nullopt;
    }

    // The functions that read later days, each from its rule.
    std::optional<double> lookAheadFunction(const Node& c, std::string_view name, long i) {
        const auto& a = c.operands;
        const long n = c.counts.size() > 1 ? c.counts[1] : 0;
        const long last = static_cast<long>(m_s.days()) - 1;
        // Every day reads the last day's value.
        if (name == "CONST") return value(a[0], last);
        if (name == "REFX") return value(a[0], i + n);
        // Holds when X holds on day i or any of the next n-1 days, even if day i itself is
        // undefined. BACKSET(C>5,2) on X's day 3 holds through day 4.
        if (name == "BACKSET") {
            for (long k = i; k < i + n; ++k)
                if (holdsPlain(value(a[0], k))) return 1;
            return std::isnan(value(a[0], i)) ? kNoValue : 0;
        }
        if (name == "ZIG") return zigzag(a[0], a[1], i);
        if (name == "PEAK" || name == "PEAKBARS") return latestTurn(c, i, true, name == "PEAKBARS");
        if (name == "TROUGH" || name == "TROUGHBARS") return latestTurn(c, i, false, name == "TROUGHBARS");
        return std::nullopt;
    }

    // The zigzag's turning points found afresh for each day: a rise (fall) turns at its extreme
    // once the price has come back N % from it.
    struct PlainZigzag {
        // days are those where both price and percent are defined. points are the vertices of the
        // line in day order, from the first usable day to the last. peaks and troughs are the
        // confirmed turns only.
        std::vector<long> days, points, peaks, troughs;
    };
    // Uses every day of the series, later ones included, and is rebuilt for every day asked, so
    // the cost grows with the square of the series length.
    PlainZigzag zigzagTurns(const Node& price, const Node& percent) {
        PlainZigzag z;
        for (long k = 0; k <= static_cast<long>(m_s.days()) - 1; ++k)
            if (!std::isnan(value(price, k)) && !std::isnan(value(percent, k))) z.days.push_back(k);
        if (z.days.empty()) return z;
        auto p = [&](long k) { return value(price, k); };
        z.points = {z.days[0]};
        int trend = 0;
        long extreme = z.days[0];
        for (std::size_t k = 1; k < z.days.size(); ++k) {
            const long d = z.days[k];
            const double r = value(percent, d) / 100;
            if (trend == 0) {
                const double base = p(z.points.back());
                // Until a trend starts, the price must move r from the first point; the inequality
                // with base excludes a zero threshold starting a trend on an unchanged price.
                if (p(d) != base && p(d) >= base * (1 + r)) {
                    trend = 1;
                    extreme = d;
                } else if (p(d) != base && p(d) <= base * (1 - r)) {
                    trend = -1;
                    extreme = d;
                }
            } else if ((trend > 0 && p(d) >= p(extreme)) || (trend < 0 && p(d) <= p(extreme))) {
                extreme = d;
            } else if ((trend > 0 && p(d) <= p(extreme) * (1 - r)) || (trend < 0 && p(d) >= p(extreme) * (1 + r))) {
                z.points.push_back(extreme);
                (trend > 0 ? z.peaks : z.troughs).push_back(extreme);
                trend = -trend;
                extreme = d;
            }
        }
        // The unconfirmed last extreme and the last usable day close the line, each added only if
        // it is not already the last vertex.
        if (extreme != z.points.back()) z.points.push_back(extreme);
        if (z.days.back() != z.points.back()) z.points.push_back(z.days.back());
        return z;
    }

    double zigzag(const Node& price, const Node& percent, long i) {
        const PlainZigzag z = zigzagTurns(price, percent);
        // Undefined on days where the price or the threshold is undefined.
        if (std::find(z.days.begin(), z.days.end(), i) == z.days.end()) return kNoValue;
        auto p = [&](long k) { return value(price, k); };
        for (std::size_t k = 0; k < z.points.size(); ++k) {
            if (z.points[k] == i) return p(i);
            // Linear interpolation between the two vertices around day i.
            if (k > 0 && z.points[k - 1] < i && i < z.points[k]) {
                const long from = z.points[k - 1], to = z.points[k];
                return finite(p(from) +
                              (p(to) - p(from)) / static_cast<double>(to - from) * static_cast<double>(i - from));
            }
        }
        return kNoValue;
    }

    // The M-th latest peak (trough) on or before day i: its price, or the days since it.
    double latestTurn(const Node& c, long i, bool peaks, bool bars) {
        const PlainZigzag z = zigzagTurns(c.operands[0], c.operands[1]);
        if (std::find(z.days.begin(), z.days.end(), i) == z.days.end()) return kNoValue;
        std::vector<long> before;
        for (long t : peaks ? z.peaks : z.troughs)
            if (t <= i) before.push_back(t);
        // M from the third argument: 1 is the latest turn on or before day i, 2 the one before it.
        const auto m = static_cast<std::size_t>(c.counts[2]);
        if (before.size() < m) return kNoValue;
        const long t = before[before.size() - m];
        return bars ? static_cast<double>(i - t) : value(c.operands[0], t);
    }

    const CompiledFormula& m_f;
    const SeriesSource& m_s;
    // Statement values keyed by statement index and day.
    std::map<std::pair<std::size_t, long>, double> m_known;
    std::map<InputField, Series> m_fields;
};

}  // namespace hf::test
