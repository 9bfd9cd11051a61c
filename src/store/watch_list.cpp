/*
 * Keeps the watch list as one entry per line in an AppDir text file, each entry being a
 * two-character market tag followed by a code. watchEntryText and parseWatchEntry convert one
 * entry each way. readWatchList parses every non-blank line and fails on the first bad one.
 * writeWatchList rewrites the whole file.
 */
#include "store/watch_list.h"

#include "base/gbk.h"
#include "base/trim.h"
#include "store/text_file.h"

namespace hf {

std::string watchEntryText(const WatchEntry& entry) { return std::string(marketTag(entry.market)) + entry.code; }

std::optional<WatchEntry> parseWatchEntry(std::string_view text) {
    text = trimBlanks(text);
    // Needs at least the two tag characters and one code character.
    if (text.size() < 3) return std::nullopt;
    const auto market = marketFromTag(text.substr(0, 2));
    const std::string_view code = text.substr(2);
    // The code may be up to six ASCII letters or digits. A longer one is refused, not cut.
    if (!market || code.size() > 6 || !isFileSafeCode(code)) return std::nullopt;
    return WatchEntry{*market, std::string(code)};
}

Result<std::vector<WatchEntry>> readWatchList(const Store& store) {
    const auto path = store.appFilePath(kWatchListFileName);
    auto text = readSmallTextFile(path);
    if (!text) return text.error();
    std::vector<WatchEntry> entries;
    if (!*text) return entries;
    std::size_t lineNumber = 0;
    std::string_view rest = **text;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        ++lineNumber;
        // The '\r' of CRLF files is dropped. lineNumber also counts blank lines, so it matches the
        // file's own line numbers.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (trimBlanks(line).empty()) continue;
        auto entry = parseWatchEntry(line);
        // One bad line fails the whole read, reported with its 1-based line number.
        if (!entry) return textFormatError(path, lineNumber, "不是股票代码");
        entries.push_back(std::move(*entry));
    }
    return entries;
}

Status writeWatchList(const Store& store, std::span<const WatchEntry> entries) {
    std::string text;
    // Every entry, the last one included, ends with a newline.
    for (const WatchEntry& e : entries) text += watchEntryText(e) + '\n';
    return replaceTextFile(store.appFilePath(kWatchListFileName), text);
}

}  // namespace hf
