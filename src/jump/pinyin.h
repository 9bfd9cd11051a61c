#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hf {

// The possible first letters of a character's pinyin readings, one bit per letter (bit 0 = 'a').
// 0 for characters without a Mandarin reading.
std::uint32_t pinyinInitials(char32_t character);

// One character of a stock name as the jump list matches it: Chinese characters by any of
// their readings' initials, latin letters and digits as themselves (letters ignoring case).
struct NameKey {
    std::uint32_t letters = 0;  // possible initials
    char literal = 0;           // a digit, else 0
};
std::vector<NameKey> nameKeys(std::string_view utf8Name);

// True when the typed letters and digits match the name keys from position start on.
bool matchesAt(const std::vector<NameKey>& keys, std::size_t start, std::string_view typed);

namespace pinyin_data {
struct PinyinEntry {
    std::uint32_t codePoint;
    std::uint32_t initials;
};
extern const PinyinEntry kInitials[];
extern const std::size_t kInitialsCount;
}  // namespace pinyin_data

}  // namespace hf
