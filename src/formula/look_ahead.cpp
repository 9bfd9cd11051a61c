#include "formula/look_ahead.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "formula/series_loops.h"

namespace hf {
namespace {

using namespace series_loops;

// X of the last day, on every day (undefined everywhere when the last day's X is).
Series const_(const CallColumns& a) {
    const Series& x = a.x(0);
    return Series(x.size(), x.empty() ? kNoValue : x.back());
}

// X of N days later; undefined where that day is past the last one.
Series refx(const CallColumns& a) {
    const Series& x = a.x(0);
    const auto n = static_cast<std::size_t>(a.n(1));
    Series out(x.size(), kNoValue);
    for (std::size_t i = 0; i + n < x.size(); ++i) out[i] = x[i + n];
    return out;
}

// 1 on a day X holds and on the N − 1 days before it; 0 on the other days X is defined on.
Series backset(const CallColumns& a) {
    const Series& x = a.x(0);
    const auto n = static_cast<std::size_t>(a.n(1));
    Series out(x.size(), kNoValue);
    for (std::size_t i = 0; i < x.size(); ++i)
        if (defined(x[i])) out[i] = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
        if (holds(x[i]))
            for (std::size_t k = i + 1 - std::min(n, i + 1); k <= i; ++k) out[k] = 1;
    return out;
}

// The zigzag of price X with a turning threshold of N per cent, over the days both are defined
// on: a move becomes a rise (fall) once the price is N % above (below) the first day; a rise
// (fall) turns at its highest (lowest) price once the price has come back N % from it.
struct Zigzag {
    std::vector<std::size_t> days;            // the defined days, in order
    std::vector<std::size_t> points;          // where the line bends: first day, turns, last extreme, last day
    std::vector<std::size_t> peaks, troughs;  // the turns that end a rise, a fall
};

Zigzag zigzagOf(const Series& x, const Series& percent) {
    Zigzag z;
    for (std::size_t i = 0; i < x.size(); ++i)
        if (defined(x[i]) && defined(percent[i])) z.days.push_back(i);
    if (z.days.empty()) return z;
    z.points = {z.days.front()};
    int trend = 0;  // +1 rising, −1 falling, 0 not yet known
    std::size_t extreme = z.days.front();
    for (std::size_t k = 1; k < z.days.size(); ++k) {
        const std::size_t i = z.days[k];
        const double r = percent[i] / 100;
        if (trend == 0) {
            const double base = x[z.points.back()];
            const bool up = x[i] != base && x[i] >= base * (1 + r);
            const bool down = x[i] != base && x[i] <= base * (1 - r);
            if (up || down) {
                trend = up ? 1 : -1;
                extreme = i;
            }
        } else if (trend * (x[i] - x[extreme]) >= 0) {
            extreme = i;
        } else if (trend > 0 ? x[i] <= x[extreme] * (1 - r) : x[i] >= x[extreme] * (1 + r)) {
            z.points.push_back(extreme);
            (trend > 0 ? z.peaks : z.troughs).push_back(extreme);
            trend = -trend;
            extreme = i;
        }
    }
    if (extreme != z.points.back()) z.points.push_back(extreme);
    if (z.days.back() != z.points.back()) z.points.push_back(z.days.back());
    return z;
}

// The zigzag line: straight between its points; it changes as later days arrive.
Series zig(const CallColumns& a) {
    const Series& x = a.x(0);
    const Series& percent = a.x(1);
    const Zigzag z = zigzagOf(x, percent);
    Series out(x.size(), kNoValue);
    if (z.days.empty()) return out;
    out[z.points.front()] = x[z.points.front()];
    for (std::size_t p = 1; p < z.points.size(); ++p) {
        const std::size_t from = z.points[p - 1], to = z.points[p];
        const double step = (x[to] - x[from]) / static_cast<double>(to - from);
        for (std::size_t i = from + 1; i <= to; ++i)
            if (defined(x[i]) && defined(percent[i]))
                out[i] = i == to ? x[to] : finiteOr(x[from] + step * static_cast<double>(i - from));
    }
    return out;
}

// Of the zigzag's peaks (troughs) on or before each day, the M-th latest: its price, or the days
// since it. Undefined until there are M.
template <typename Value>
Series latestTurn(const CallColumns& a, bool peaks, Value value) {
    const Series& x = a.x(0);
    const Zigzag z = zigzagOf(x, a.x(1));
    const std::vector<std::size_t>& turns = peaks ? z.peaks : z.troughs;
    const auto m = static_cast<std::size_t>(a.n(2));
    Series out(x.size(), kNoValue);
    std::size_t seen = 0;
    for (std::size_t i : z.days) {
        while (seen < turns.size() && turns[seen] <= i) ++seen;
        if (seen >= m) out[i] = value(x, turns[seen - m], i);
    }
    return out;
}
double priceAt(const Series& x, std::size_t turn, std::size_t) { return x[turn]; }
double daysSince(const Series&, std::size_t turn, std::size_t day) { return static_cast<double>(day - turn); }
Series peak(const CallColumns& a) { return latestTurn(a, true, priceAt); }
Series peakbars(const CallColumns& a) { return latestTurn(a, true, daysSince); }
Series trough(const CallColumns& a) { return latestTurn(a, false, priceAt); }
Series troughbars(const CallColumns& a) { return latestTurn(a, false, daysSince); }

// A value fixed before any day is seen: a number, its negation, arithmetic of such, or a name
// bound to one.
bool isFixed(const Node& n, const CompiledFormula& f) {
    switch (n.kind) {
        case Node::Kind::Number:
            return true;
        case Node::Kind::Statement:
            return isFixed(f.statements[n.statement].value, f);
        case Node::Kind::Negate:
            return isFixed(n.operands[0], f);
        case Node::Kind::Binary:
            return isFixed(n.operands[0], f) && isFixed(n.operands[1], f);
        default:
            return false;
    }
}

std::optional<std::string> lookAheadIn(const Node& n, const CompiledFormula& f, std::vector<bool>& seen) {
    if (n.kind == Node::Kind::Statement) {
        if (seen[n.statement]) return std::nullopt;
        seen[n.statement] = true;
        return lookAheadIn(f.statements[n.statement].value, f, seen);
    }
    if (n.kind == Node::Kind::Call) {
        const FunctionSpec& spec = functionTable()[static_cast<std::size_t>(n.function)];
        const bool fixedConst = spec.name == "CONST" && isFixed(n.operands[0], f);
        if (spec.memory == Memory::Future && !fixedConst) return std::string(spec.name);
    }
    for (const Node& o : n.operands)
        if (auto found = lookAheadIn(o, f, seen)) return found;
    return std::nullopt;
}

constexpr FunctionParam kX{"X", ParamKind::Series};
constexpr FunctionParam kK{"K", ParamKind::Series};
constexpr FunctionParam kPercent{"N", ParamKind::Series};
constexpr FunctionParam kM{"M", ParamKind::Count};

}  // namespace

std::vector<FunctionSpec> lookAheadFunctions() {
    return {
        {"CONST", {kX}, Memory::Future, const_},
        {"REFX", {kX, {"N", ParamKind::CountOrZero}}, Memory::Future, refx},
        {"BACKSET", {kX, {"N", ParamKind::Count}}, Memory::Future, backset},
        {"ZIG", {kK, kPercent}, Memory::Future, zig},
        {"PEAK", {kK, kPercent, kM}, Memory::Future, peak},
        {"PEAKBARS", {kK, kPercent, kM}, Memory::Future, peakbars},
        {"TROUGH", {kK, kPercent, kM}, Memory::Future, trough},
        {"TROUGHBARS", {kK, kPercent, kM}, Memory::Future, troughbars},
    };
}

std::optional<std::string> lookAheadFunctionIn(const CompiledFormula& formula) {
    if (!formula.condition) return std::nullopt;
    std::vector<bool> seen(formula.statements.size(), false);
    seen[*formula.condition] = true;
    return lookAheadIn(formula.statements[*formula.condition].value, formula, seen);
}

Status checkNoLookAhead(const CompiledFormula& formula) {
    if (const auto name = lookAheadFunctionIn(formula))
        return refused("公式用到了未来数据的函数" + *name + "，选股、信号和回测不能用（会让结果失真）");
    return success();
}

}  // namespace hf
