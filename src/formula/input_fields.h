#pragma once

#include <optional>
#include <string_view>

namespace hf {

// The series a formula reads from a stock's days, by the names users write.
enum class InputField {
    Close,
    Open,
    High,
    Low,
    Volume,  // lots
    Amount,  // yuan
    Date,    // yyyymmdd
    // Stored derived fields (absent where the day cannot have them yet).
    RefPrice,
    ChangeRate,
    VolumeRatio,
    HighPrice3,
    FocusPrice3,
    LowPrice3,
    HighPrice6,
    FocusPrice6,
    LowPrice6,
    HighPrice10,
    FocusPrice10,
    LowPrice10,
    HighPrice20,
    FocusPrice20,
    LowPrice20,
    HighPrice30,
    FocusPrice30,
    LowPrice30,
    Ed3,
    Ed6,
    Ed10,
    Ed20,
    Ed30,
};
inline constexpr int kInputFieldCount = static_cast<int>(InputField::Ed30) + 1;

// The field a name (upper-cased) stands for: C/CLOSE, O/OPEN, H/HIGH, L/LOW, V/VOL, AMOUNT/AMO,
// DATE, 参考价, 涨跌率, 量比, 高价N, 焦点N, 低价N, EDN (N = 3, 6, 10, 20, 30).
std::optional<InputField> inputFieldNamed(std::string_view upperName);

// The number of days a stored N-day field needs (N), 1 for the others of the day itself.
int fieldWindow(InputField field);

}  // namespace hf
