/*
 * Keeps, in a map ordered by market and code, the whole UTF-8 names of stocks whose GBK form is
 * longer than a name record holds, and stores them as tab-separated lines in one file. keep
 * decides which names belong in the map. text and parse convert the map to and from the file.
 * shown picks the full name only while the record still holds its cut form.
 */
#include "store/full_names.h"

#include "base/gbk.h"
#include "base/trim.h"
#include "store/name_record.h"
#include "store/text_file.h"

namespace hf {
namespace {

constexpr std::string_view kHeader = "market\tcode\tname";

// The name as a name record holds it: GBK, cut to 8 bytes on a character boundary.
std::string recordBytesOf(std::string_view utf8) {
    // Rebuilds what a record would hold of a longer name, so shown can compare it with the stored
    // name.
    return std::string(trimBlanks(cutGbk(utf8ToGbk(utf8), NameRecord::kNameWidth), Blanks::Spaces));
}

std::string_view nextField(std::string_view& line) {
    const auto tab = line.find('\t');
    const std::string_view field = line.substr(0, tab);
    // Without a tab the whole rest is the field and line becomes empty, so a line with fewer than
    // three fields has an empty name.
    line = tab == std::string_view::npos ? std::string_view{} : line.substr(tab + 1);
    return field;
}

}  // namespace

std::optional<std::string> FullNames::find(Market market, std::string_view code) const {
    const auto it = m_names.find(std::pair{market, std::string(code)});
    if (it == m_names.end()) return std::nullopt;
    return it->second;
}

bool FullNames::keep(Market market, std::string_view code, std::string_view name) {
    const std::string_view trimmed = trimBlanks(name, Blanks::Spaces);
    const auto key = std::pair{market, std::string(code)};
    const bool fits = utf8ToGbk(trimmed).size() <= NameRecord::kNameWidth;
    const auto it = m_names.find(key);
    // A name that fits needs no entry. An empty name, or one with a tab or line break, could not
    // be one line of the file. Each of these removes any entry.
    if (fits || trimmed.empty() || trimmed.find_first_of("\t\r\n") != std::string_view::npos) {
        if (it == m_names.end()) return false;
        m_names.erase(it);
        return true;
    }
    if (it != m_names.end() && it->second == trimmed) return false;
    m_names[key] = std::string(trimmed);
    return true;
}

std::string FullNames::shown(Market market, std::string_view code, std::string_view storedName) const {
    const auto full = find(market, trimBlanks(code));
    // A mismatch in GBK means the record no longer holds the cut form of this full name.
    if (!full || recordBytesOf(*full) != utf8ToGbk(trimBlanks(storedName, Blanks::Spaces)))
        return std::string(storedName);
    return *full;
}

std::string FullNames::text() const {
    std::string out(kHeader);
    out += '\n';
    for (const auto& [key, name] : m_names)
        out += std::string(marketTag(key.first)) + '\t' + key.second + '\t' + name + '\n';
    return out;
}

FullNames FullNames::parse(std::string_view text) {
    FullNames names;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const auto market = marketFromTag(nextField(line));
        const std::string_view code = nextField(line);
        const std::string_view name = line;
        // The header line gets no separate check and goes through this same test. When a market
        // and code occur twice, the later line wins.
        if (!market || code.empty() || name.empty() || name.find('\t') != std::string_view::npos) continue;
        names.m_names[std::pair{*market, std::string(code)}] = std::string(name);
    }
    return names;
}

Result<FullNames> readFullNames(const Store& store) {
    auto text = readSmallTextFile(store.appFilePath(kFullNamesFileName));
    if (!text) return text.error();
    if (!*text) return FullNames{};
    return FullNames::parse(**text);
}

Status writeFullNames(const Store& store, const FullNames& names) {
    return replaceTextFile(store.appFilePath(kFullNamesFileName), names.text());
}

FullNames fullNamesOrNone(const Store& store) {
    auto names = readFullNames(store);
    return names ? std::move(*names) : FullNames{};
}

}  // namespace hf
