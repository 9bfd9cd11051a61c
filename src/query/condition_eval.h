#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "query/formula_record.h"
#include "store/day_record.h"

namespace hf {

// What the screening screen holds, control by control; the run and the editor both start here.
struct FormulaInputs {
    std::array<bool, 15> checks{};           // Check1 .. Check14 (index 0 unused)
    std::array<bool, 42> options{};          // Option1(0) .. Option1(41)
    std::array<double, 12> numbers{};        // Text1(0) .. Text1(11), each read as a number
    std::array<std::string, 24> operands{};  // Combo1 .. Combo23 (index 0 unused; 15 is the formula list)

    // The screen as it loads: unchecked, option pairs at their defaults, every number 1, boxes empty.
    static FormulaInputs defaults();
    // The screen after a stored formula was selected. Option buttons are set in index order,
    // so a pair that a foreign record marks twice ends with its second button.
    static FormulaInputs fromRecord(const FormulaRecord& record);
    // Fills the working record from the screen; fields the screen does not hold are kept.
    void fillRecord(FormulaRecord& working, std::string_view name) const;
};

// The option buttons selected when the screen loads.
bool isDefaultOption(int index);

// The six condition groups that share a day count and a counting mode.
enum class ConditionGroup { Reversal, VolumeRatio, Focus, Ed, PriceRatio1, PriceRatio2, None };
inline constexpr int kGroupCount = 6;
// Number boxes holding the group day counts, in the order the search window takes them.
inline constexpr int kDayCountBoxes[kGroupCount] = {1, 2, 4, 6, 8, 9};
bool isDayCountBox(int textIndex);

enum class ValueName {
    None,
    Focus3, Focus6, Focus10, Focus20, Focus30,
    High3, High6, High10, High20, High30,
    Low3, Low6, Low10, Low20, Low30,
    PrevRef, TodayClose, TodayOpen, TodayHigh, TodayLow,
    Ed3, Ed6, Ed10, Ed20, Ed30,
};

enum class ConditionKind { Reversal, VolumeRatio, Focus, Ed, PriceRatio, EdValue };

// The controls of one condition on the screen.
struct ConditionControls {
    const char* name;
    const char* words;  // how a user reads it, e.g. "反转数"
    int check;          // check box number
    int greater;        // option button "大于"
    int less;           // option button "小于"
    ConditionGroup group;
    ConditionKind kind;
    int leftCombo;   // 0 when the left value is a day field
    int rightCombo;  // 0 when the right side is a number box
    int numberBox;   // number or percentage box, -1 when none
};

// The fourteen conditions, ReversalCond first.
std::span<const ConditionControls> conditionControls();

struct GroupControls {
    ConditionGroup group;
    const char* caption;
    int dayCountBox;
    int total;        // option button "共有"
    int consecutive;  // option button "连续"
};
std::span<const GroupControls> groupControls();

// The operand names a combo box offers, in list order.
std::span<const char* const> operandItems(int combo);

enum class Compare { None, Greater, Less };
enum class CountMode { None, Total, Consecutive };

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

// A formula as the conditions need it.
struct ScreeningSettings {
    std::array<ConditionSetting, 14> conditions{};
    std::array<GroupSetting, kGroupCount> groups{};
};

// Reads the settings from the screen. A day count must fit in one byte (0 .. 255); anything
// else is refused with a message that names the box.
Result<ScreeningSettings> settingsFromInputs(const FormulaInputs& inputs);

// The operand name of a combo box text, matched exactly after trimming blanks against the
// names that box offers; anything else names no value.
ValueName operandValue(int combo, std::string_view text);

// The search window: Text3 raised to the largest day count. N must lie in 1 .. 255.
struct SearchWindow {
    bool text3Raised = false;
    long long text3 = 0;  // the new Text3 when raised
    long long n = 0;
};
SearchWindow searchWindow(const std::array<double, 12>& numbers, double text3);

// Text3 after a stored formula is selected: the largest of 1 and the whole parts of the six
// day counts.
long long text3ForFormula(const std::array<double, 12>& numbers);

// The switched-on conditions in words, as the screen reads them
// ("反转数 共有 3 天 大于 5", "价位比值1 连续 2 天 高价3 比 低价3 大于 10 %").
std::vector<std::string> describeFormula(const FormulaInputs& inputs);

// The hit days of one stock. days holds the stock's last N + 1 records (or more) in date order;
// the window is the last N of them, so every window day has a previous record. Returns the
// 0-based positions in days of the hit days, oldest first.
std::vector<std::size_t> evaluateStock(const ScreeningSettings& settings, std::span<const StockDayRecord> days,
                                       std::size_t n);

}  // namespace hf
