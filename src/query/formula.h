#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace hf {

// A screening formula: fourteen conditions on a stock's day records, six groups that give
// their conditions a shared day count and counting mode, and the search window.

enum class Compare { None, Greater, Less };         // "大于" or "小于" (both include equality)
enum class CountMode { None, Total, Consecutive };  // "共有" or "连续"

// The fourteen conditions, in the order every day tests them.
enum class ConditionId : std::uint8_t {
    Reversal,
    VolumeRatio,
    Focus1,
    Focus2,
    Focus3,
    Focus4,
    Ed1,
    Ed2,
    Ed3,
    Ed4,
    PriceRatio1,
    PriceRatio2,
    EdValue1,
    EdValue2,
};
inline constexpr std::size_t kConditionCount = 14;

// The six groups with a day count and a mode; the ED value conditions belong to none.
enum class GroupId : std::uint8_t { Reversal, VolumeRatio, Focus, Ed, PriceRatio1, PriceRatio2 };
inline constexpr std::size_t kGroupCount = 6;

struct Condition {
    bool on = false;
    Compare compare = Compare::None;
    std::string left;  // operand value names as typed; empty where the condition has no box
    std::string right;
    double number = 0;  // the number, or the percentage of a price ratio; 0 where there is none
    bool operator==(const Condition&) const = default;
};

struct CountingGroup {
    double dayCount = 1;  // as typed; the whole part counts
    CountMode mode = CountMode::None;
    bool operator==(const CountingGroup&) const = default;
};

// Which of the two hidden buttons that no condition uses is selected; stored all the same.
enum class SparePick { None, First, Second };

struct Formula {
    std::array<Condition, kConditionCount> conditions{};
    std::array<CountingGroup, kGroupCount> groups{};
    double searchWindow = 1;  // days searched back from the newest; kept in whole days
    SparePick spare = SparePick::None;

    Condition& operator[](ConditionId id) { return conditions[static_cast<std::size_t>(id)]; }
    const Condition& operator[](ConditionId id) const { return conditions[static_cast<std::size_t>(id)]; }
    CountingGroup& operator[](GroupId id) { return groups[static_cast<std::size_t>(id)]; }
    const CountingGroup& operator[](GroupId id) const { return groups[static_cast<std::size_t>(id)]; }
    bool operator==(const Formula&) const = default;

    // The formula the screen starts with: nothing switched on, every number and day count 1,
    // the comparisons and modes at their defaults, operands empty, window 1.
    static Formula defaults();
};

}  // namespace hf
