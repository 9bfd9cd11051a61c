/*
 * Imports ex-rights events from a CSV. The file is read whole and split into lines; for each line,
 * the code is parsed, the event is parsed and its market is decided. Events are collected per
 * market, and nothing is merged until every line has passed. Each market's batch then goes to
 * mergeEvents with replace semantics, and the per-market counts are returned.
 */
#include "query/import_events.h"

#include <algorithm>
#include <map>

#include "base/gbk.h"
#include "store/text_file.h"

namespace hf {

namespace {

// The market of an events line's code: a Beijing code is left out (nothing), a code whose
// market cannot be told refuses the line.
Result<std::optional<Market>> marketOfLine(const std::filesystem::path& csv, std::size_t lineNumber,
                                           const SecurityCode& code) {
    const ExchangeTag tag = exchangeOf(code);
    if (tag == ExchangeTag::Beijing) return std::optional<Market>();
    if (const auto market = marketOfTag(tag)) return market;
    return textFormatError(csv, lineNumber,
                           "的代码 " + code.digits + " 分不出沪深，请写成 sh" + code.digits + " 或 sz" + code.digits);
}

}  // namespace

Result<EventImport> importEvents(const Store& store, const std::filesystem::path& csv) {
    // The read is capped at 256 MB; an empty optional means the file does not exist.
    auto text = readSmallTextFile(csv, 256u << 20);
    if (!text) return text.error();
    if (!*text) return missingFileError(csv);
    std::map<Market, std::vector<ExRightsEvent>> incoming;
    EventImport summary;
    std::string_view rest = **text;
    // A UTF-8 byte-order mark is dropped so that the first header or code parses.
    if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
    for (std::size_t lineNumber = 1; !rest.empty(); ++lineNumber) {
        const auto end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (trimBlanks(line).empty() || (lineNumber == 1 && trimBlanks(line).starts_with("code"))) continue;
        const auto comma = line.find(',');
        const auto code = parseSecurityCode(line.substr(0, comma));
        std::optional<ExRightsEvent> event;
        if (code && comma != std::string_view::npos)
            event = parseEventLine(code->digits + std::string(line.substr(comma)));
        if (!event) return textFormatError(csv, lineNumber, "不是除权除息记录");
        // This line is reached only with a parsed code: a failed parse leaves event empty and
        // returns above.
        auto market = marketOfLine(csv, lineNumber, *code);
        if (!market) return market.error();
        if (!*market) {
            ++summary.beijingLines;
            continue;
        }
        incoming[**market].push_back(std::move(*event));
    }
    for (auto& [market, events] : incoming) {
        auto merged = mergeEvents(store, market, std::move(events), EventMerge::Replace);
        if (!merged) return merged.error();
        summary.markets.push_back({market, merged->total, merged->added, merged->replaced});
    }
    return summary;
}

}  // namespace hf
