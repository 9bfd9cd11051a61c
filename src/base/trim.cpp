/*
 * Trims by picking the blank set from Blanks and returning a view between the first and last
 * non-blank characters.
 */
#include "base/trim.h"

namespace hf {

std::string_view trimBlanks(std::string_view text, Blanks blanks) {
    const std::string_view set = blanks == Blanks::Spaces ? std::string_view(" ") : std::string_view(" \t\r\n\v\f");
    const auto first = text.find_first_not_of(set);
    // A text that is empty or all blanks gives an empty view.
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(set) - first + 1);
}

}  // namespace hf
