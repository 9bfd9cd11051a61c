/*
 * Turns stock names into per-character match keys and matches typed text against them.
 * nextCodePoint decodes UTF-8, pinyinInitials looks a character up in the generated table,
 * nameKeys builds one key per kept character, and matchesAt tests typed letters and digits from
 * one position.
 */
#include "jump/pinyin.h"

#include <algorithm>

namespace hf {
namespace {

// The next code point of UTF-8 text (U+FFFD for a broken sequence).
char32_t nextCodePoint(std::string_view s, std::size_t& i) {
    const auto b = static_cast<unsigned char>(s[i++]);
    // The lead byte sets the number of continuation bytes (0xF0 and up 3, 0xE0 2, 0xC0 1), and the
    // mask keeps its payload bits.
    int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    char32_t c = more == 3 ? b & 0x07 : more == 2 ? b & 0x0F : more == 1 ? b & 0x1F : b;
    // A stray continuation byte is broken on its own, and i has already moved past it.
    if (b >= 0x80 && more == 0) return 0xFFFD;
    for (; more > 0; --more) {
        // A missing or wrong continuation byte gives U+FFFD without consuming that byte, so
        // decoding resumes on it.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return c;
}

char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::uint32_t pinyinInitials(char32_t character) {
    const auto* begin = pinyin_data::kInitials;
    const auto* end = begin + pinyin_data::kInitialsCount;
    // Binary search relies on kInitials being sorted by code point, which the generator's ordered
    // map produces.
    const auto* it = std::lower_bound(begin, end, character,
                                      [](const pinyin_data::PinyinEntry& e, char32_t c) { return e.codePoint < c; });
    return it != end && it->codePoint == character ? it->initials : 0;
}

std::vector<NameKey> nameKeys(std::string_view utf8Name) {
    std::vector<NameKey> keys;
    for (std::size_t i = 0; i < utf8Name.size();) {
        const char32_t c = nextCodePoint(utf8Name, i);
        // Full-width latin letters and digits (Ａ, ０) count as their plain forms.
        const char32_t plain = c >= 0xFF01 && c <= 0xFF5E ? c - 0xFEE0 : c;
        NameKey key;
        if (plain < 0x80) {
            const char a = lowered(static_cast<char>(plain));
            if (a >= 'a' && a <= 'z')
                key.letters = 1u << (a - 'a');
            else if (a >= '0' && a <= '9')
                key.literal = a;
            else
                continue;  // blanks and signs are not typed
        } else {
            // A character without a reading, U+FFFD included, still takes a position, but with
            // letters 0 it matches no typed character.
            key.letters = pinyinInitials(c);
        }
        keys.push_back(key);
    }
    return keys;
}

bool matchesAt(const std::vector<NameKey>& keys, std::size_t start, std::string_view typed) {
    if (start + typed.size() > keys.size()) return false;
    for (std::size_t k = 0; k < typed.size(); ++k) {
        const char t = lowered(typed[k]);
        const NameKey& key = keys[start + k];
        // A typed letter needs its bit set. Anything else must equal the key's digit, and t != 0
        // keeps a typed NUL from matching a letter key's zero literal.
        const bool ok = t >= 'a' && t <= 'z' ? (key.letters >> (t - 'a')) & 1u : key.literal == t && t != 0;
        if (!ok) return false;
    }
    return true;
}

}  // namespace hf
