// Build-time tool: reads the Unicode Han database's readings (Unihan_Readings.txt) on standard
// input and writes the C++ table of pinyin initials: for every character with a Mandarin
// reading, the set of first letters of all its readings (kMandarin, kHanyuPinyin, kHanyuPinlu,
// kXHC1983, kTGHZ2013), so 行 gives both h (háng) and x (xíng).
#include <cstdint>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

namespace {

// The first letter of a reading written with tone marks ("píng" gives 'p', "ǎi" gives 'a').
char baseLetter(const std::string& reading) {
    if (reading.empty()) return 0;
    const unsigned char c = static_cast<unsigned char>(reading[0]);
    if (c < 0x80) return (c >= 'a' && c <= 'z') ? static_cast<char>(c) : 0;
    static const std::map<std::string, char> accented = {
        {"ā", 'a'}, {"á", 'a'}, {"ǎ", 'a'}, {"à", 'a'}, {"ē", 'e'}, {"é", 'e'}, {"ě", 'e'}, {"è", 'e'},
        {"ê", 'e'}, {"ế", 'e'}, {"ề", 'e'}, {"ī", 'i'}, {"í", 'i'}, {"ǐ", 'i'}, {"ì", 'i'}, {"ō", 'o'},
        {"ó", 'o'}, {"ǒ", 'o'}, {"ò", 'o'}, {"ū", 'u'}, {"ú", 'u'}, {"ǔ", 'u'}, {"ù", 'u'}, {"ü", 'u'},
        {"ǖ", 'u'}, {"ǘ", 'u'}, {"ǚ", 'u'}, {"ǜ", 'u'}, {"ḿ", 'm'}, {"ń", 'n'}, {"ň", 'n'}, {"ǹ", 'n'},
    };
    for (const auto& [prefix, letter] : accented)
        if (reading.compare(0, prefix.size(), prefix) == 0) return letter;
    return 0;
}

// Readings of one value: "10407.010:píng,pián" , "xíng(2943)" or "píng".
void addReadings(const std::string& value, std::uint32_t& mask) {
    std::istringstream words(value);
    for (std::string word; words >> word;) {
        const auto colon = word.find(':');
        if (colon != std::string::npos) word = word.substr(colon + 1);
        std::istringstream list(word);
        for (std::string reading; std::getline(list, reading, ',');) {
            if (const char c = baseLetter(reading)) mask |= 1u << (c - 'a');
        }
    }
}

}  // namespace

int main() {
    std::map<std::uint32_t, std::uint32_t> masks;
    for (std::string line; std::getline(std::cin, line);) {
        if (line.rfind("U+", 0) != 0) continue;
        const auto tab1 = line.find('\t');
        const auto tab2 = line.find('\t', tab1 + 1);
        if (tab1 == std::string::npos || tab2 == std::string::npos) continue;
        const std::string field = line.substr(tab1 + 1, tab2 - tab1 - 1);
        if (field != "kMandarin" && field != "kHanyuPinyin" && field != "kHanyuPinlu" && field != "kXHC1983" &&
            field != "kTGHZ2013")
            continue;
        const auto cp = static_cast<std::uint32_t>(std::stoul(line.substr(2, tab1 - 2), nullptr, 16));
        addReadings(line.substr(tab2 + 1), masks[cp]);
    }
    std::cout << "// Generated at build time from Unihan_Readings.txt; do not edit.\n"
                 "#include \"jump/pinyin.h\"\n\nnamespace hf::pinyin_data {\n\n"
                 "const PinyinEntry kInitials[] = {\n";
    std::size_t count = 0;
    for (const auto& [cp, mask] : masks) {
        if (mask == 0) continue;
        std::cout << "    {0x" << std::hex << cp << ", 0x" << mask << std::dec << "},\n";
        ++count;
    }
    std::cout << "};\nconst std::size_t kInitialsCount = " << count << ";\n\n}  // namespace hf::pinyin_data\n";
    return count > 0 ? 0 : 1;
}
