#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "indicators/series.h"

namespace hf {

// What a function's parameter takes.
enum class ParamKind {
    Series,       // any expression
    Count,        // a whole number ≥ 1, written as a number or a name bound to one
    CountOrZero,  // as Count, or 0 (then "since the first day")
};

// How far back a function's value reaches beyond what its series operands already need.
enum class Memory {
    None,    // the same day only
    Window,  // N − 1 earlier days (N its count; N = 0 every earlier day)
    Shift,   // N earlier days
    OneDay,  // the day before
    Whole,   // every earlier day (a smoothing, a count since)
    Future,  // later days too (CONST, REFX, BACKSET, ZIG): charts only, see look_ahead.h
};

// The operands of one call, evaluated over every day: series by parameter position (nullptr for
// count parameters) and counts likewise (0 for series parameters).
struct CallColumns {
    std::size_t days = 0;
    std::vector<const Series*> series;
    std::vector<int> counts;

    const Series& x(std::size_t k) const { return *series[k]; }
    int n(std::size_t k) const { return counts[k]; }
};

struct FunctionParam {
    std::string_view name;  // "X", "N": named in the messages
    ParamKind kind;
};

struct FunctionSpec {
    std::string_view name;
    std::vector<FunctionParam> params;
    Memory memory;
    Series (*compute)(const CallColumns&);
};

// Every function of the language, one row each.
std::span<const FunctionSpec> functionTable();
// The index of a function in the table, or −1 (IFELSE is IF, EXPMA is EMA).
int functionIndex(std::string_view upperName);

// Rules every function keeps: a value that is not a finite number is undefined (NaN), and a
// condition holds when it is defined and not 0.
inline bool holds(double v) { return v == v && v != 0; }

}  // namespace hf
