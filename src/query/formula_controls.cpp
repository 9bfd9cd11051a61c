/*
 * Holds the constant tables that tie each condition, group and frame of the formula editor to its
 * element numbers, captions, defaults and place on the screen, and hands them out as spans or by
 * id. A compile-time check keeps each table in id order so controlsOf can index it directly.
 * Formula::defaults builds a starting formula from the tables' default columns.
 */
#include "query/formula_controls.h"

namespace hf {
namespace {

using C = ConditionId;
using G = GroupId;
using K = ConditionKind;
constexpr int kNone = kNoControl;

// Nineteen value names offered by the first focus condition; kFifteenLevels takes the first
// fifteen of them, dropping 前参考 and the three 今 values, for the other focus conditions.
constexpr const char* kFocusWithDay[] = {"焦点3",  "焦点6",  "焦点10", "焦点20", "焦点30", "高价3",  "高价6",
                                         "高价10", "高价20", "高价30", "低价3",  "低价6",  "低价10", "低价20",
                                         "低价30", "前参考", "今收盘", "今最低", "今最高"};
constexpr const char* kRatioNames[] = {"焦点3",  "焦点6",  "焦点10", "焦点20", "焦点30", "高价3",  "高价6",
                                       "高价10", "高价20", "高价30", "低价3",  "低价6",  "低价10", "低价20",
                                       "低价30", "前参考", "今收盘", "今开盘", "今最高", "今最低"};
constexpr const char* kEdNames[] = {"ED3", "ED6", "ED10", "ED20", "ED30"};

constexpr std::span<const char* const> kFifteenLevels(kFocusWithDay, 15);
constexpr std::span<const char* const> kNoOperands;

// Indexed by the frame column of the tables below; kWindowFrame names the last entry, index 7.
constexpr FrameLayout kFrames[] = {
    {"Frame1", "", {240, 1260, 5760, 600}},               // 反转数
    {"Frame2", "", {240, 1920, 5760, 600}},               // 量比
    {"Frame3", "焦点价位条件", {240, 2580, 5760, 2040}},  //
    {"Frame4", "ED值条件", {6120, 1260, 5640, 2040}},     //
    {"Frame5", "价位比值1", {6120, 3360, 5640, 1020}},    //
    {"Frame6", "价位比值2", {6120, 4440, 5640, 1020}},    //
    {"Frame7", "", {6120, 5520, 5640, 900}},              // ED值1, ED值2
    {"Frame8", "", {240, 4740, 5760, 600}},               // the search window
};

// clang-format off
constexpr ConditionControls kConditions[kConditionCount] = {
    // id             name               words            kind            group            chk caption  大于 小于 default           left right number operands       frame line
    {C::Reversal,    "ReversalCond",    "反转数",        K::Reversal,    G::Reversal,     1,  "反转数", 0,  1,  Compare::Less,    kNone, kNone, 0, kNoOperands,   0, 0},
    {C::VolumeRatio, "VolumeRatioCond", "量比",          K::VolumeRatio, G::VolumeRatio,  2,  "量比",   6,  7,  Compare::Greater, kNone, kNone, 3, kNoOperands,   1, 0},
    {C::Focus1,      "FocusCond1",      "焦点价位条件1", K::Focus,       G::Focus,        3,  "条件1",  8,  9,  Compare::Less,    1,  2,  kNone, kFocusWithDay, 2, 0},
    {C::Focus2,      "FocusCond2",      "焦点价位条件2", K::Focus,       G::Focus,        9,  "条件2",  11, 10, Compare::Less,    3,  4,  kNone, kFifteenLevels, 2, 1},
    {C::Focus3,      "FocusCond3",      "焦点价位条件3", K::Focus,       G::Focus,        10, "条件3",  13, 12, Compare::Less,    5,  18, kNone, kFifteenLevels, 2, 2},
    {C::Focus4,      "FocusCond4",      "焦点价位条件4", K::Focus,       G::Focus,        11, "条件4",  15, 14, Compare::Less,    19, 20, kNone, kFifteenLevels, 2, 3},
    {C::Ed1,         "EdCond1",         "ED值条件1",     K::Ed,          G::Ed,           4,  "条件1",  27, 26, Compare::Less,    6,  7,  kNone, kEdNames,      3, 0},
    {C::Ed2,         "EdCond2",         "ED值条件2",     K::Ed,          G::Ed,           12, "条件2",  31, 30, Compare::Less,    8,  9,  kNone, kEdNames,      3, 1},
    {C::Ed3,         "EdCond3",         "ED值条件3",     K::Ed,          G::Ed,           13, "条件3",  33, 32, Compare::Less,    10, 21, kNone, kEdNames,      3, 2},
    {C::Ed4,         "EdCond4",         "ED值条件4",     K::Ed,          G::Ed,           14, "条件4",  35, 34, Compare::Less,    22, 23, kNone, kEdNames,      3, 3},
    {C::PriceRatio1, "PriceRatioCond1", "价位比值1",     K::PriceRatio,  G::PriceRatio1,  8,  "条件",   24, 25, Compare::Less,    16, 17, 7,     kRatioNames,   4, 0},
    {C::PriceRatio2, "PriceRatioCond2", "价位比值2",     K::PriceRatio,  G::PriceRatio2,  6,  "条件",   19, 18, Compare::Less,    13, 14, 5,     kRatioNames,   5, 0},
    {C::EdValue1,    "EdValueCond1",    "ED值1",         K::EdValue,     std::nullopt,    5,  "ED值1",  38, 39, Compare::Less,    11, kNone, 10, kEdNames,      6, 0},
    {C::EdValue2,    "EdValueCond2",    "ED值2",         K::EdValue,     std::nullopt,    7,  "ED值2",  40, 41, Compare::Less,    12, kNone, 11, kEdNames,      6, 1},
};

// Day-count boxes are Numbers elements like the conditions' number boxes, and the 共有/连续 buttons
// are Choices elements like 大于/小于, so a number here must not repeat one used in the condition
// rows: Reversal counts its days in element 1 and compares against element 0.
constexpr GroupControls kGroups[kGroupCount] = {
    // id              caption          days 共有 连续 default             frame
    {G::Reversal,    "反转数",       1,   2,  3,  CountMode::Total,       0},
    {G::VolumeRatio, "量比",         2,   5,  4,  CountMode::Consecutive, 1},
    {G::Focus,       "焦点价位条件", 4,   16, 17, CountMode::Total,       2},
    {G::Ed,          "ED值条件",     9,   36, 37, CountMode::Total,       3},
    {G::PriceRatio1, "价位比值1",    8,   23, 22, CountMode::Total,       4},
    {G::PriceRatio2, "价位比值2",    6,   21, 20, CountMode::Total,       5},
};
// clang-format on

constexpr bool tableInIdOrder() {
    // controlsOf indexes the tables by id, so a row out of order would return another entry's
    // controls; this check turns that into a build error.
    for (std::size_t i = 0; i < kConditionCount; ++i)
        if (static_cast<std::size_t>(kConditions[i].id) != i) return false;
    for (std::size_t i = 0; i < kGroupCount; ++i)
        if (static_cast<std::size_t>(kGroups[i].id) != i) return false;
    return true;
}
static_assert(tableInIdOrder(), "the tables are indexed by their ids");

}  // namespace

std::span<const ConditionControls> conditionTable() { return kConditions; }
std::span<const GroupControls> groupTable() { return kGroups; }
const ConditionControls& controlsOf(ConditionId id) { return kConditions[static_cast<std::size_t>(id)]; }
const GroupControls& controlsOf(GroupId id) { return kGroups[static_cast<std::size_t>(id)]; }
std::span<const FrameLayout> formulaFrames() { return kFrames; }

// Starts from a default Formula and sets only what the tables give: each condition's default
// comparison, 1 in every number box, and for each group a day count of 1 with its default mode.
// Switches and operands keep the Formula's own defaults.
Formula Formula::defaults() {
    Formula f;
    for (const ConditionControls& entry : kConditions) {
        Condition& c = f[entry.id];
        c.compare = entry.defaultCompare;
        // Focus and ED conditions have no number box, so they keep their default number.
        if (entry.numberBox != kNoControl) c.number = 1;
    }
    for (const GroupControls& entry : kGroups) f[entry.id] = {1, entry.defaultMode};
    return f;
}

}  // namespace hf
