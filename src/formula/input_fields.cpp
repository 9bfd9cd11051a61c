/*
 * Maps the names a formula writes for a day's series to InputField values, and gives each field
 * the number of days it spans. inputFieldNamed is a linear scan over a fixed table of name/field
 * pairs with exact byte comparison, so callers must upper-case Latin names first; the Chinese
 * names have no case and match as written. fieldWindow groups the stored N-day fields by their N
 * and gives 1 to everything else.
 */
#include "formula/input_fields.h"

#include <array>
#include <utility>

namespace hf {
namespace {

// Several names can lead to one field (C and CLOSE, V and VOL). No name appears twice, so the
// order of the rows does not change which field a name finds.
constexpr std::array<std::pair<std::string_view, InputField>, 36> kNames = {{
    {"C", InputField::Close},
    {"CLOSE", InputField::Close},
    {"O", InputField::Open},
    {"OPEN", InputField::Open},
    {"H", InputField::High},
    {"HIGH", InputField::High},
    {"L", InputField::Low},
    {"LOW", InputField::Low},
    {"V", InputField::Volume},
    {"VOL", InputField::Volume},
    {"AMOUNT", InputField::Amount},
    {"AMO", InputField::Amount},
    {"DATE", InputField::Date},
    {"参考价", InputField::RefPrice},
    {"涨跌率", InputField::ChangeRate},
    {"量比", InputField::VolumeRatio},
    {"高价3", InputField::HighPrice3},
    {"焦点3", InputField::FocusPrice3},
    {"低价3", InputField::LowPrice3},
    {"高价6", InputField::HighPrice6},
    {"焦点6", InputField::FocusPrice6},
    {"低价6", InputField::LowPrice6},
    {"高价10", InputField::HighPrice10},
    {"焦点10", InputField::FocusPrice10},
    {"低价10", InputField::LowPrice10},
    {"高价20", InputField::HighPrice20},
    {"焦点20", InputField::FocusPrice20},
    {"低价20", InputField::LowPrice20},
    {"高价30", InputField::HighPrice30},
    {"焦点30", InputField::FocusPrice30},
    {"低价30", InputField::LowPrice30},
    {"ED3", InputField::Ed3},
    {"ED6", InputField::Ed6},
    {"ED10", InputField::Ed10},
    {"ED20", InputField::Ed20},
    {"ED30", InputField::Ed30},
}};

}  // namespace

// Any name not spelled exactly as in the table gives nothing; a lower-case "close" is an example,
// which is why the parameter is the upper-cased name.
std::optional<InputField> inputFieldNamed(std::string_view upperName) {
    for (const auto& [name, field] : kNames)
        if (name == upperName) return field;
    return std::nullopt;
}

// The result is the N of the 高价N/焦点N/低价N/EDN families. For example, FocusPrice10 and Ed10 both
// give 10.
int fieldWindow(InputField field) {
    switch (field) {
        case InputField::HighPrice3:
        case InputField::FocusPrice3:
        case InputField::LowPrice3:
        case InputField::Ed3:
            return 3;
        case InputField::HighPrice6:
        case InputField::FocusPrice6:
        case InputField::LowPrice6:
        case InputField::Ed6:
            return 6;
        case InputField::HighPrice10:
        case InputField::FocusPrice10:
        case InputField::LowPrice10:
        case InputField::Ed10:
            return 10;
        case InputField::HighPrice20:
        case InputField::FocusPrice20:
        case InputField::LowPrice20:
        case InputField::Ed20:
            return 20;
        case InputField::HighPrice30:
        case InputField::FocusPrice30:
        case InputField::LowPrice30:
        case InputField::Ed30:
            return 30;
        // This covers the plain day fields and also RefPrice, ChangeRate and VolumeRatio, which
        // are stored derived fields without an N.
        default:
            return 1;
    }
}

}  // namespace hf
