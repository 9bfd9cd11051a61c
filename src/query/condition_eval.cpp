/*
 * Compiles a screening formula into resolved settings and tests them against one stock's day
 * records. compileFormula resolves each operand box through operandValue and checks the day
 * counts. evaluateStock then walks the window days oldest first and asks conditionFlag about every
 * condition on each day; conditionFlag reads operands through valueOf and keeps one counter per
 * condition from day to day. searchWindow works out how many days to search from the window and
 * the largest day count, and describeFormula turns the switched-on conditions into text.
 * Evaluation reads only ScreeningSettings, so a formula must be compiled first.
 */
#include "query/condition_eval.h"

#include <algorithm>
#include <cmath>

#include "base/gbk.h"
#include "base/numbers.h"
#include "base/trim.h"
#include "query/formula_messages.h"
#include "store/absent_values.h"

namespace hf {
namespace {

using K = ConditionKind;

// Pairs an operand name, as it is matched against the trimmed box text, with the value it names.
struct NamedValue {
    const char* name;
    ValueName value;
};
constexpr NamedValue kValueNames[] = {
    {"焦点3", ValueName::Focus3},     {"焦点6", ValueName::Focus6},      {"焦点10", ValueName::Focus10},
    {"焦点20", ValueName::Focus20},   {"焦点30", ValueName::Focus30},    {"高价3", ValueName::High3},
    {"高价6", ValueName::High6},      {"高价10", ValueName::High10},     {"高价20", ValueName::High20},
    {"高价30", ValueName::High30},    {"低价3", ValueName::Low3},        {"低价6", ValueName::Low6},
    {"低价10", ValueName::Low10},     {"低价20", ValueName::Low20},      {"低价30", ValueName::Low30},
    {"前参考", ValueName::PrevRef},   {"今收盘", ValueName::TodayClose}, {"今开盘", ValueName::TodayOpen},
    {"今最高", ValueName::TodayHigh}, {"今最低", ValueName::TodayLow},   {"ED3", ValueName::Ed3},
    {"ED6", ValueName::Ed6},          {"ED10", ValueName::Ed10},         {"ED20", ValueName::Ed20},
    {"ED30", ValueName::Ed30},
};

// One operand on one day: Single fields keep single precision, the four 今 values are doubles.
// An absent value (store/absent_values.h) makes every test on it fail.
struct Value {
    double v = 0;
    bool single = true;
    bool absent = false;
};

using Field = float StockDayRecord::*;
using D = StockDayRecord;

struct NamedField {
    ValueName name;
    Field field;
};
// The Single field each value name reads (of the day, or of the previous day for 前参考).
constexpr NamedField kNamedFields[] = {
    {ValueName::Focus3, &D::FocusPrice3},
    {ValueName::Focus6, &D::FocusPrice6},
    {ValueName::Focus10, &D::FocusPrice10},
    {ValueName::Focus20, &D::FocusPrice20},
    {ValueName::Focus30, &D::FocusPrice30},
    {ValueName::High3, &D::HighPrice3},
    {ValueName::High6, &D::HighPrice6},
    {ValueName::High10, &D::HighPrice10},
    {ValueName::High20, &D::HighPrice20},
    {ValueName::High30, &D::HighPrice30},
    {ValueName::Low3, &D::LowPrice3},
    {ValueName::Low6, &D::LowPrice6},
    {ValueName::Low10, &D::LowPrice10},
    {ValueName::Low20, &D::LowPrice20},
    {ValueName::Low30, &D::LowPrice30},
    {ValueName::PrevRef, &D::RefPrice},
    {ValueName::Ed3, &D::Ed3},
    {ValueName::Ed6, &D::Ed6},
    {ValueName::Ed10, &D::Ed10},
    {ValueName::Ed20, &D::Ed20},
    {ValueName::Ed30, &D::Ed30},
};

// Linear search over kNamedFields. Every name except None and the four today values has an entry,
// and valueOf only asks for those names.
Field fieldOf(ValueName name) {
    for (const NamedField& f : kNamedFields)
        if (f.name == name) return f.field;
    return nullptr;
}

// ValueName::None counts as the number 0 and is never absent, so an empty or unresolved operand
// still compares as 0.
Value valueOf(ValueName name, const StockDayRecord& day, const StockDayRecord& previous) {
    switch (name) {
        case ValueName::None:
            return {0, true};
        case ValueName::TodayClose:
            // The today prices are stored scaled by 1000, so a stored Close of 12340 reads as
            // 12.34, computed in double precision.
            return {day.Close / 1000.0, false};
        case ValueName::TodayOpen:
            return {day.Open / 1000.0, false};
        case ValueName::TodayHigh:
            return {day.High / 1000.0, false};
        case ValueName::TodayLow:
            return {day.Low / 1000.0, false};
        default:
            break;
    }
    const Field field = fieldOf(name);
    // Only the previous-reference value reads the previous day's record; every other field reads
    // the current day.
    const StockDayRecord& of = name == ValueName::PrevRef ? previous : day;
    return {of.*field, true, isAbsent(of, field)};
}

// Both directions include equality. Any value other than Greater is treated as less-or-equal;
// conditionFlag has already rejected Compare::None.
bool compare(Compare how, double left, double right) { return how == Compare::Greater ? left >= right : left <= right; }

// The amount in percent by which left exceeds right; single precision when both are Singles.
double priceRatio(Value left, Value right) {
    if (left.single && right.single) {
        // Example with left 11 and right 10, both Singles: q = 1.1f and p is about 10 in float
        // arithmetic, so a threshold of exactly 10 may fall either side of it. The caller
        // guarantees right > 0.
        const float q = static_cast<float>(left.v) / static_cast<float>(right.v);
        const float p = (q - 1.0f) * 100.0f;
        return p;
    }
    return (left.v / right.v - 1.0) * 100.0;
}

// Whole part of a number, as the screens read day counts.
double wholePart(double x) { return std::floor(x); }

// The flag of condition c on one day (1 = true), updating its counter.
bool conditionFlag(const ScreeningSettings& settings, std::size_t c, const StockDayRecord& day,
                   const StockDayRecord& previous, int& counter) {
    const ConditionControls& cc = conditionTable()[c];
    const auto& cs = settings.conditions[c];
    // A switched-off condition returns true, so it never blocks the day's all-conditions test and
    // leaves its counter untouched.
    if (!cs.on) return true;
    if (cs.compare == Compare::None) return false;
    // ED value conditions belong to no group: they are tested on the day alone, with no counter or
    // day count.
    if (cc.kind == K::EdValue) {
        const Value ed = valueOf(cs.left, day, previous);
        return !ed.absent && compare(cs.compare, ed.v, cs.number);
    }
    // Every condition kind other than EdValue reaches this line, and each of them is expected to
    // carry a group.
    const auto& group = settings.groups[static_cast<std::size_t>(*cc.group)];
    // Returning early here, or on Compare::None, leaves the counter as it was.
    if (group.mode == CountMode::None) return false;
    bool holds = false;
    switch (cc.kind) {
        case K::Reversal:
            // The stored float is compared with the threshold cast to float and then widened to
            // double, so the threshold is rounded to single precision first.
            holds = !isAbsent(day, &D::ReversalCount) &&
                    compare(cs.compare, day.ReversalCount, static_cast<float>(cs.number));
            break;
        case K::VolumeRatio:
            holds =
                !isAbsent(day, &D::VolumeRatio) && compare(cs.compare, day.VolumeRatio, static_cast<float>(cs.number));
            break;
        case K::Focus:
        case K::Ed: {
            const Value left = valueOf(cs.left, day, previous), right = valueOf(cs.right, day, previous);
            holds = !left.absent && !right.absent && compare(cs.compare, left.v, right.v);
            break;
        }
        case K::PriceRatio: {
            const Value right = valueOf(cs.right, day, previous);
            if (right.absent || !(right.v > 0)) return false;  // not tested today: the counter stays, no flag
            const Value left = valueOf(cs.left, day, previous);
            holds = !left.absent && compare(cs.compare, priceRatio(left, right), cs.number);
            break;
        }
        case K::EdValue:
            break;
    }
    // Example, day count 3: holding days one, two and three take the counter to 3, and the flag
    // turns true on the third. In Total mode the counter is never reset, so every later holding
    // day is flagged as well. A day count of 0 flags the first holding day.
    if (holds) {
        ++counter;
        return counter >= group.dayCount;
    }
    // In Consecutive mode one failing day starts the run again from zero. In Total mode failing
    // days are skipped without losing the count.
    if (group.mode == CountMode::Consecutive) counter = 0;
    return false;
}

}  // namespace

// A name counts only if the condition offers it and it also appears in kValueNames; otherwise the
// result is None, which evaluates as 0.
ValueName operandValue(ConditionId condition, std::string_view text) {
    const std::string_view name = trimBlanks(text);
    for (const char* item : controlsOf(condition).operands) {
        if (name != item) continue;
        for (const auto& nv : kValueNames)
            if (name == nv.name) return nv.value;
    }
    return ValueName::None;
}

Result<ScreeningSettings> compileFormula(const Formula& f) {
    ScreeningSettings s;
    for (const GroupControls& entry : groupTable()) {
        // The fraction is dropped before the range check, so 2.9 becomes 2, and -0.5 floors to -1
        // and is refused. A NaN fails the negated test and is refused too.
        const double d = wholePart(f[entry.id].dayCount);
        // Groups are checked in groupTable order, and only the first out-of-range group is
        // reported.
        if (!(d >= 0 && d <= 255)) return formulaRefusal(FormulaMessage::DayCountOutOfRange, {entry.caption});
        auto& g = s.groups[static_cast<std::size_t>(entry.id)];
        g.dayCount = static_cast<int>(d);
        g.mode = f[entry.id].mode;
    }
    for (const ConditionControls& entry : conditionTable()) {
        const Condition& c = f[entry.id];
        auto& cs = s.conditions[static_cast<std::size_t>(entry.id)];
        cs.on = c.on;
        cs.compare = c.compare;
        // Boxes a condition does not have keep their defaults (None operands, number 0), whatever
        // text the formula carries for them.
        if (entry.leftCombo != kNoControl) cs.left = operandValue(entry.id, c.left);
        if (entry.rightCombo != kNoControl) cs.right = operandValue(entry.id, c.right);
        if (entry.numberBox != kNoControl) cs.number = c.number;
    }
    return s;
}

// Example: a window of 2 with day counts 1, 5 and 3 gives m = 5, so the window is raised to 5 and
// n = 5.
SearchWindow searchWindow(const Formula& f) {
    double m = 1;
    for (const GroupControls& entry : groupTable()) {  // in the order of their day-count boxes
        const double x = f[entry.id].dayCount;
        // The raw value is compared against the floored maximum so far, so day counts of 3.5 and
        // then 3 keep m at 3.
        if (x > m) m = wholePart(x);
    }
    SearchWindow w;
    double t = f.searchWindow;
    if (t < m) {
        w.raised = true;
        t = m;
    }
    // Clamp only for the conversion; the caller refuses anything outside 1 .. 255.
    if (w.raised) w.raisedTo = static_cast<long long>(std::min(m, 1e15));
    // The window is floored after any raise, so 2.7 gives n = 2 when no day count exceeds 2.
    w.n = static_cast<long long>(std::min(wholePart(t), 1e15));
    return w;
}

std::vector<std::string> describeFormula(const Formula& f) {
    auto num = [](double x) { return shortestText(x); };
    auto operand = [](const std::string& text) {
        const std::string_view t = trimBlanks(text);
        // Blank operands are shown with a placeholder instead of disappearing from the text.
        return t.empty() ? std::string("(空)") : std::string(t);
    };
    std::vector<std::string> words;
    for (const ConditionControls& entry : conditionTable()) {
        const Condition& c = f[entry.id];
        if (!c.on) continue;
        const std::string cmp = c.compare == Compare::Greater ? "大于"
                                : c.compare == Compare::Less  ? "小于"
                                                              : "(未选比较)";
        std::string counting;
        // Only conditions with a group get the mode and day-count phrase; ED value conditions go
        // straight to their comparison.
        if (entry.group) {
            const CountingGroup& g = f[*entry.group];
            const std::string mode = g.mode == CountMode::Total         ? "共有"
                                     : g.mode == CountMode::Consecutive ? "连续"
                                                                        : "(未选方式)";
            counting = mode + " " + num(g.dayCount) + " 天 ";
        }
        std::string text = std::string(entry.words) + " " + counting;
        switch (entry.kind) {
            case K::Reversal:
            case K::VolumeRatio:
                text += cmp + " " + num(c.number);
                break;
            case K::Focus:
            case K::Ed:
                text += operand(c.left) + " " + cmp + " " + operand(c.right);
                break;
            case K::PriceRatio:
                text += operand(c.left) + " 比 " + operand(c.right) + " " + cmp + " " + num(c.number) + " %";
                break;
            case K::EdValue:
                text += operand(c.left) + " " + cmp + " " + num(c.number);
                break;
        }
        words.push_back(text);
    }
    return words;
}

std::vector<std::size_t> evaluateStock(const ScreeningSettings& settings, std::span<const StockDayRecord> days,
                                       std::size_t n) {
    std::vector<std::size_t> hits;
    // At least n + 1 records are needed so that the oldest window day has a previous record; with
    // fewer, or with n = 0, no day is a hit.
    if (days.size() <= n) return hits;
    // The counters start at zero for each stock and carry over from one window day to the next, so
    // a run can only begin inside the window.
    std::array<int, kConditionCount> counters{};
    // Example: 10 records with n = 3 tests positions 7, 8 and 9, and each uses the record before
    // it as previous.
    for (std::size_t d = days.size() - n; d < days.size(); ++d) {
        const StockDayRecord& day = days[d];
        const StockDayRecord& previous = days[d - 1];
        bool all = true;
        // Every condition is tested every day: the counters run on whatever the others do.
        for (std::size_t c = 0; c < kConditionCount; ++c) {
            if (!conditionFlag(settings, c, day, previous, counters[c])) all = false;
        }
        if (all) hits.push_back(d);
    }
    return hits;
}

}  // namespace hf
