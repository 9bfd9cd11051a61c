#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "query/formula.h"
#include "query/formula_controls.h"
#include "query/formula_messages.h"
#include "store/day_record.h"

namespace hf {

enum class ValueName {
    None,
    Focus3,
    Focus6,
    Focus10,
    Focus20,
    Focus30,
    High3,
    High6,
    High10,
    High20,
    High30,
    Low3,
    Low6,
    Low10,
    Low20,
    Low30,
    PrevRef,
    TodayClose,
    TodayOpen,
    TodayHigh,
    TodayLow,
    Ed3,
    Ed6,
    Ed10,
    Ed20,
    Ed30,
};

struct ConditionSetting {
    bool on = false;
    Compare compare = Compare::None;
    ValueName left = ValueName::None;
    ValueName right = ValueName::None;
    double number = 0;  // number or percentage
};

struct GroupSetting {
    int dayCount = 1;  // 0 .. 255
    CountMode mode = CountMode::None;
};

// A formula compiled for the evaluation: operands resolved to values, day counts to bytes.
struct ScreeningSettings {
    std::array<ConditionSetting, kConditionCount> conditions{};
    std::array<GroupSetting, kGroupCount> groups{};
};

// Compiles a formula. A day count must fit in one byte (0 .. 255); anything else is refused
// with a message that names the group. Operands that name no value count as 0.
Result<ScreeningSettings> compileFormula(const Formula& formula);

// The value an operand box text names, matched exactly after trimming blanks against the names
// the condition offers; anything else names no value.
ValueName operandValue(ConditionId condition, std::string_view text);

// The search window: the window raised to the largest day count. N must lie in 1 .. 255.
struct SearchWindow {
    bool raised = false;
    long long raisedTo = 0;  // the new window when raised
    long long n = 0;
};
SearchWindow searchWindow(const Formula& formula);

// The switched-on conditions in words, as the screen reads them
// ("反转数 共有 3 天 大于 5", "价位比值1 连续 2 天 高价3 比 低价3 大于 10 %").
std::vector<std::string> describeFormula(const Formula& formula);

// The hit days of one stock. days holds the stock's last N + 1 records (or more) in date order;
// the window is the last N of them, so every window day has a previous record. Returns the
// 0-based positions in days of the hit days, oldest first.
std::vector<std::size_t> evaluateStock(const ScreeningSettings& settings, std::span<const StockDayRecord> days,
                                       std::size_t n);

}  // namespace hf
