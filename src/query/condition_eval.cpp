#include "query/condition_eval.h"

#include <algorithm>
#include <cmath>

#include "base/gbk.h"
#include "base/numbers.h"

namespace hf {
namespace {

using G = ConditionGroup;
using K = ConditionKind;

constexpr ConditionControls kConditions[14] = {
    {"ReversalCond", "反转数", 1, 0, 1, G::Reversal, K::Reversal, 0, 0, 0},
    {"VolumeRatioCond", "量比", 2, 6, 7, G::VolumeRatio, K::VolumeRatio, 0, 0, 3},
    {"FocusCond1", "焦点价位条件1", 3, 8, 9, G::Focus, K::Focus, 1, 2, -1},
    {"FocusCond2", "焦点价位条件2", 9, 11, 10, G::Focus, K::Focus, 3, 4, -1},
    {"FocusCond3", "焦点价位条件3", 10, 13, 12, G::Focus, K::Focus, 5, 18, -1},
    {"FocusCond4", "焦点价位条件4", 11, 15, 14, G::Focus, K::Focus, 19, 20, -1},
    {"EdCond1", "ED值条件1", 4, 27, 26, G::Ed, K::Ed, 6, 7, -1},
    {"EdCond2", "ED值条件2", 12, 31, 30, G::Ed, K::Ed, 8, 9, -1},
    {"EdCond3", "ED值条件3", 13, 33, 32, G::Ed, K::Ed, 10, 21, -1},
    {"EdCond4", "ED值条件4", 14, 35, 34, G::Ed, K::Ed, 22, 23, -1},
    {"PriceRatioCond1", "价位比值1", 8, 24, 25, G::PriceRatio1, K::PriceRatio, 16, 17, 7},
    {"PriceRatioCond2", "价位比值2", 6, 19, 18, G::PriceRatio2, K::PriceRatio, 13, 14, 5},
    {"EdValueCond1", "ED值1", 5, 38, 39, G::None, K::EdValue, 11, 0, 10},
    {"EdValueCond2", "ED值2", 7, 40, 41, G::None, K::EdValue, 12, 0, 11},
};

constexpr GroupControls kGroups[kGroupCount] = {
    {G::Reversal, "反转数", 1, 2, 3},
    {G::VolumeRatio, "量比", 2, 5, 4},
    {G::Focus, "焦点价位条件", 4, 16, 17},
    {G::Ed, "ED值条件", 9, 36, 37},
    {G::PriceRatio1, "价位比值1", 8, 23, 22},
    {G::PriceRatio2, "价位比值2", 6, 21, 20},
};

constexpr int kDefaultOptions[] = {1, 2, 4, 6, 9, 10, 12, 14, 16, 18, 21, 23, 25, 26, 30, 32, 34, 36, 39, 41};

constexpr const char* kFocusWithDay[] = {"焦点3", "焦点6", "焦点10", "焦点20", "焦点30", "高价3", "高价6",
                                         "高价10", "高价20", "高价30", "低价3", "低价6", "低价10", "低价20",
                                         "低价30", "前参考", "今收盘", "今最低", "今最高"};
constexpr const char* kRatioNames[] = {"焦点3", "焦点6", "焦点10", "焦点20", "焦点30", "高价3", "高价6",
                                       "高价10", "高价20", "高价30", "低价3", "低价6", "低价10", "低价20",
                                       "低价30", "前参考", "今收盘", "今开盘", "今最高", "今最低"};
constexpr const char* kEdNames[] = {"ED3", "ED6", "ED10", "ED20", "ED30"};

struct NamedValue {
    const char* name;
    ValueName value;
};
constexpr NamedValue kValueNames[] = {
    {"焦点3", ValueName::Focus3},   {"焦点6", ValueName::Focus6},     {"焦点10", ValueName::Focus10},
    {"焦点20", ValueName::Focus20}, {"焦点30", ValueName::Focus30},   {"高价3", ValueName::High3},
    {"高价6", ValueName::High6},    {"高价10", ValueName::High10},    {"高价20", ValueName::High20},
    {"高价30", ValueName::High30},  {"低价3", ValueName::Low3},       {"低价6", ValueName::Low6},
    {"低价10", ValueName::Low10},   {"低价20", ValueName::Low20},     {"低价30", ValueName::Low30},
    {"前参考", ValueName::PrevRef}, {"今收盘", ValueName::TodayClose}, {"今开盘", ValueName::TodayOpen},
    {"今最高", ValueName::TodayHigh}, {"今最低", ValueName::TodayLow}, {"ED3", ValueName::Ed3},
    {"ED6", ValueName::Ed6},        {"ED10", ValueName::Ed10},        {"ED20", ValueName::Ed20},
    {"ED30", ValueName::Ed30},
};

// One operand on one day: Single fields keep single precision, the four 今 values are doubles.
struct Value {
    double v = 0;
    bool single = true;
};

Value valueOf(ValueName name, const StockDayRecord& day, const StockDayRecord& previous) {
    switch (name) {
    case ValueName::None: return {0, true};
    case ValueName::Focus3: return {day.FocusPrice3};
    case ValueName::Focus6: return {day.FocusPrice6};
    case ValueName::Focus10: return {day.FocusPrice10};
    case ValueName::Focus20: return {day.FocusPrice20};
    case ValueName::Focus30: return {day.FocusPrice30};
    case ValueName::High3: return {day.HighPrice3};
    case ValueName::High6: return {day.HighPrice6};
    case ValueName::High10: return {day.HighPrice10};
    case ValueName::High20: return {day.HighPrice20};
    case ValueName::High30: return {day.HighPrice30};
    case ValueName::Low3: return {day.LowPrice3};
    case ValueName::Low6: return {day.LowPrice6};
    case ValueName::Low10: return {day.LowPrice10};
    case ValueName::Low20: return {day.LowPrice20};
    case ValueName::Low30: return {day.LowPrice30};
    case ValueName::PrevRef: return {previous.RefPrice};
    case ValueName::TodayClose: return {day.Close / 1000.0, false};
    case ValueName::TodayOpen: return {day.Open / 1000.0, false};
    case ValueName::TodayHigh: return {day.High / 1000.0, false};
    case ValueName::TodayLow: return {day.Low / 1000.0, false};
    case ValueName::Ed3: return {day.Ed3};
    case ValueName::Ed6: return {day.Ed6};
    case ValueName::Ed10: return {day.Ed10};
    case ValueName::Ed20: return {day.Ed20};
    case ValueName::Ed30: return {day.Ed30};
    }
    return {0, true};
}

bool compare(Compare how, double left, double right) {
    return how == Compare::Greater ? left >= right : left <= right;
}

// The amount in percent by which left exceeds right; single precision when both are Singles.
double priceRatio(Value left, Value right) {
    if (left.single && right.single) {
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
    const auto& cc = kConditions[c];
    const auto& cs = settings.conditions[c];
    if (!cs.on) return true;
    if (cs.compare == Compare::None) return false;
    if (cc.kind == K::EdValue) return compare(cs.compare, valueOf(cs.left, day, previous).v, cs.number);
    const auto& group = settings.groups[static_cast<std::size_t>(cc.group)];
    if (group.mode == CountMode::None) return false;
    bool holds = false;
    switch (cc.kind) {
    case K::Reversal: holds = compare(cs.compare, day.ReversalCount, static_cast<float>(cs.number)); break;
    case K::VolumeRatio: holds = compare(cs.compare, day.VolumeRatio, static_cast<float>(cs.number)); break;
    case K::Focus:
    case K::Ed:
        holds = compare(cs.compare, valueOf(cs.left, day, previous).v, valueOf(cs.right, day, previous).v);
        break;
    case K::PriceRatio: {
        const Value right = valueOf(cs.right, day, previous);
        if (!(right.v > 0)) return false;  // not tested today: the counter stays, no flag
        holds = compare(cs.compare, priceRatio(valueOf(cs.left, day, previous), right), cs.number);
        break;
    }
    case K::EdValue: break;
    }
    if (holds) {
        ++counter;
        return counter >= group.dayCount;
    }
    if (group.mode == CountMode::Consecutive) counter = 0;
    return false;
}

}  // namespace

std::span<const ConditionControls> conditionControls() { return kConditions; }
std::span<const GroupControls> groupControls() { return kGroups; }

bool isDefaultOption(int index) { return std::ranges::find(kDefaultOptions, index) != std::end(kDefaultOptions); }

bool isDayCountBox(int textIndex) { return std::ranges::find(kDayCountBoxes, textIndex) != std::end(kDayCountBoxes); }

std::span<const char* const> operandItems(int combo) {
    switch (combo) {
    case 1: case 2: return kFocusWithDay;
    case 3: case 4: case 5: case 18: case 19: case 20: return std::span(kFocusWithDay, 15);
    case 13: case 14: case 16: case 17: return kRatioNames;
    case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 21: case 22: case 23: return kEdNames;
    default: return {};
    }
}

ValueName operandValue(int combo, std::string_view text) {
    const std::string_view name = trimBlanks(text);
    for (const char* item : operandItems(combo)) {
        if (name != item) continue;
        for (const auto& nv : kValueNames)
            if (name == nv.name) return nv.value;
    }
    return ValueName::None;
}

FormulaInputs FormulaInputs::defaults() {
    FormulaInputs in;
    for (int i = 0; i < 42; ++i) in.options[static_cast<std::size_t>(i)] = isDefaultOption(i);
    in.numbers.fill(1);
    return in;
}

FormulaInputs FormulaInputs::fromRecord(const FormulaRecord& record) {
    FormulaInputs in;
    for (std::size_t i = 0; i < 12; ++i) in.numbers[i] = record.Numbers[i];
    // Selecting a button clears its partner; clearing a button leaves the partner alone.
    for (std::size_t i = 0; i < 42; ++i) {
        const bool on = record.Choices[i] != 0;
        in.options[i] = on;
        if (on) in.options[i ^ 1u] = false;
    }
    for (std::size_t k = 1; k <= 14; ++k) in.checks[k] = record.Switches[k] != 0;
    for (std::size_t k = 1; k <= 23; ++k)
        if (k != 15) in.operands[k] = record.operandStored(k);
    return in;
}

void FormulaInputs::fillRecord(FormulaRecord& working, std::string_view name) const {
    for (std::size_t i = 0; i < 12; ++i) working.Numbers[i] = numbers[i];
    for (std::size_t i = 0; i < 42; ++i) working.Choices[i] = options[i] ? -1 : 0;
    for (std::size_t k = 1; k <= 14; ++k) working.Switches[k] = checks[k] ? -1 : 0;
    for (std::size_t k = 1; k <= 23; ++k) working.setOperand(k, operands[k]);
    working.setName(trimBlanks(name));
}

Result<ScreeningSettings> settingsFromInputs(const FormulaInputs& inputs) {
    ScreeningSettings s;
    for (std::size_t g = 0; g < kGroupCount; ++g) {
        const auto& gc = kGroups[g];
        const double d = wholePart(inputs.numbers[static_cast<std::size_t>(gc.dayCountBox)]);
        if (!(d >= 0 && d <= 255))
            return refused(std::string(gc.caption) + "的天数必须在0到255之间");
        s.groups[g].dayCount = static_cast<int>(d);
        s.groups[g].mode = inputs.options[static_cast<std::size_t>(gc.total)]         ? CountMode::Total
                           : inputs.options[static_cast<std::size_t>(gc.consecutive)] ? CountMode::Consecutive
                                                                                      : CountMode::None;
    }
    for (std::size_t c = 0; c < 14; ++c) {
        const auto& cc = kConditions[c];
        auto& cs = s.conditions[c];
        cs.on = inputs.checks[static_cast<std::size_t>(cc.check)];
        cs.compare = inputs.options[static_cast<std::size_t>(cc.greater)] ? Compare::Greater
                     : inputs.options[static_cast<std::size_t>(cc.less)]  ? Compare::Less
                                                                          : Compare::None;
        if (cc.leftCombo) cs.left = operandValue(cc.leftCombo, inputs.operands[static_cast<std::size_t>(cc.leftCombo)]);
        if (cc.rightCombo)
            cs.right = operandValue(cc.rightCombo, inputs.operands[static_cast<std::size_t>(cc.rightCombo)]);
        if (cc.numberBox >= 0) cs.number = inputs.numbers[static_cast<std::size_t>(cc.numberBox)];
    }
    return s;
}

SearchWindow searchWindow(const std::array<double, 12>& numbers, double text3) {
    double m = 1;
    for (int box : kDayCountBoxes) {
        const double x = numbers[static_cast<std::size_t>(box)];
        if (x > m) m = wholePart(x);
    }
    SearchWindow w;
    double t = text3;
    if (t < m) {
        w.text3Raised = true;
        t = m;
    }
    const double n = wholePart(t);
    // Clamp only for the conversion; the caller refuses anything outside 1 .. 255.
    const double clamp = std::min(n, 1e15);
    if (w.text3Raised) w.text3 = static_cast<long long>(std::min(m, 1e15));
    w.n = static_cast<long long>(clamp);
    return w;
}

long long text3ForFormula(const std::array<double, 12>& numbers) {
    double m = 1;
    for (int box : kDayCountBoxes) m = std::max(m, wholePart(numbers[static_cast<std::size_t>(box)]));
    return static_cast<long long>(std::min(m, 1e15));
}

std::vector<std::string> describeFormula(const FormulaInputs& in) {
    auto opt = [&](int i) { return in.options[static_cast<std::size_t>(i)]; };
    auto num = [&](int i) { return shortestText(in.numbers[static_cast<std::size_t>(i)]); };
    auto operand = [&](int combo) {
        const std::string_view t = trimBlanks(in.operands[static_cast<std::size_t>(combo)]);
        return t.empty() ? std::string("(空)") : std::string(t);
    };
    std::vector<std::string> words;
    for (const auto& cc : kConditions) {
        if (!in.checks[static_cast<std::size_t>(cc.check)]) continue;
        const std::string cmp = opt(cc.greater) ? "大于" : opt(cc.less) ? "小于" : "(未选比较)";
        std::string counting;
        if (cc.group != G::None) {
            const auto& gc = kGroups[static_cast<std::size_t>(cc.group)];
            const std::string mode = opt(gc.total) ? "共有" : opt(gc.consecutive) ? "连续" : "(未选方式)";
            counting = mode + " " + num(gc.dayCountBox) + " 天 ";
        }
        std::string text = std::string(cc.words) + " " + counting;
        switch (cc.kind) {
        case K::Reversal:
        case K::VolumeRatio: text += cmp + " " + num(cc.numberBox); break;
        case K::Focus:
        case K::Ed: text += operand(cc.leftCombo) + " " + cmp + " " + operand(cc.rightCombo); break;
        case K::PriceRatio:
            text += operand(cc.leftCombo) + " 比 " + operand(cc.rightCombo) + " " + cmp + " " + num(cc.numberBox) + " %";
            break;
        case K::EdValue: text += operand(cc.leftCombo) + " " + cmp + " " + num(cc.numberBox); break;
        }
        words.push_back(text);
    }
    return words;
}

std::vector<std::size_t> evaluateStock(const ScreeningSettings& settings, std::span<const StockDayRecord> days,
                                       std::size_t n) {
    std::vector<std::size_t> hits;
    if (days.size() <= n) return hits;
    std::array<int, 14> counters{};
    for (std::size_t d = days.size() - n; d < days.size(); ++d) {
        const StockDayRecord& day = days[d];
        const StockDayRecord& previous = days[d - 1];
        bool all = true;
        // Every condition is tested every day: the counters run on whatever the others do.
        for (std::size_t c = 0; c < 14; ++c) {
            if (!conditionFlag(settings, c, day, previous, counters[c])) all = false;
        }
        if (all) hits.push_back(d);
    }
    return hits;
}

}  // namespace hf
