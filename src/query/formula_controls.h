#pragma once

#include <optional>
#include <span>

#include "base/box.h"
#include "query/formula.h"

namespace hf {

// The one map from the formula to the editor's controls and the stored record: each condition
// and group names its check box, option buttons, operand boxes and number boxes by their
// numbers (which are also the element numbers of FormulaRecord), its captions, its defaults and
// where it stands. The editor screen, the codec, the evaluation and the words of the CLI all
// read it; a new condition or a moved control is a change of this table alone.

// How a condition's controls read on the screen.
enum class ConditionKind {
    Reversal,     // 反转数 [连续|共有] [days] 天 [大于|小于] [number]
    VolumeRatio,  // the same for 量比
    Focus,        // 条件k [operand] [大于|小于] [operand], under its group's head line
    Ed,           // the same in the ED group
    PriceRatio,   // 条件 [连续|共有] [days] 天 / [operand] 比 [operand] [大于|小于] [percentage] %
    EdValue,      // ED值k [operand] [大于|小于] [number]
};

// A frame of the screen, placed relative to the screen.
struct FrameLayout {
    const char* name;
    const char* caption;  // empty for a frame without caption
    Box box;
};

inline constexpr int kNoControl = -1;

struct ConditionControls {
    ConditionId id;
    const char* name;   // the condition's name in the code ("ReversalCond")
    const char* words;  // how a user reads it ("反转数", "焦点价位条件2")
    ConditionKind kind;
    std::optional<GroupId> group;
    int check;  // check box number, also the Switches element
    const char* checkCaption;
    int greater;  // option button "大于", also its Choices element
    int less;     // option button "小于"
    Compare defaultCompare;
    int leftCombo;  // operand boxes (also Operands elements); kNoControl where none
    int rightCombo;
    int numberBox;                          // number or percentage box (also a Numbers element); kNoControl where none
    std::span<const char* const> operands;  // the value names both operand boxes offer, in order
    int frame;                              // index into formulaFrames()
    int line;                               // the condition's line inside its frame
};

struct GroupControls {
    GroupId id;
    const char* caption;  // "价位比值1"
    int dayCountBox;      // Numbers element and number box of the day count
    int total;            // option button "共有"
    int consecutive;      // option button "连续"
    CountMode defaultMode;
    int frame;
};

// The fourteen conditions in ConditionId order, the six groups in GroupId order.
std::span<const ConditionControls> conditionTable();
std::span<const GroupControls> groupTable();
const ConditionControls& controlsOf(ConditionId id);
const GroupControls& controlsOf(GroupId id);
std::span<const FrameLayout> formulaFrames();

// The frame holding the search window, "在最近 [days] 天内寻找".
inline constexpr int kWindowFrame = 7;
// The two hidden option buttons no condition uses, both captioned "大于".
inline constexpr int kSpareOptions[2] = {28, 29};
// The operand box that is the formula list; its text is stored and never read back.
inline constexpr int kFormulaListCombo = 15;
// The Switches element that keeps the search window (whole days, 1 .. 32767). A record whose
// element holds 0 or less (written before the window was kept, or by another program) gets the
// window recomputed from the day counts when it is loaded.
inline constexpr int kWindowSwitch = 15;

// How many elements of each array of FormulaRecord the editor uses.
inline constexpr int kSwitchesUsed = 14;  // elements 1 .. 14
inline constexpr int kChoicesUsed = 42;   // elements 0 .. 41
inline constexpr int kNumbersUsed = 12;   // elements 0 .. 11
inline constexpr int kOperandsUsed = 23;  // elements 1 .. 23

}  // namespace hf
