#include "query/import_events.h"

#include <algorithm>
#include <map>

#include "base/gbk.h"
#include "store/text_file.h"

namespace hf {

std::optional<MarketCode> marketCodeOf(std::string_view text) {
    text = trimBlanks(text);
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    std::optional<Market> market;
    std::string code = lower;
    if (lower.size() == 8 && (lower.starts_with("sh") || lower.starts_with("sz"))) {
        market = marketFromTag(lower.substr(0, 2));
        code = lower.substr(2);
    } else if (lower.size() == 9 && (lower.ends_with(".sh") || lower.ends_with(".sz"))) {
        market = marketFromTag(lower.substr(7));
        code = lower.substr(0, 6);
    }
    if (code.size() != 6 || !std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    if (!market) {
        if (code[0] == '6' || code[0] == '9' || code[0] == '5')
            market = Market::Shanghai;
        else if (code[0] <= '3')
            market = Market::Shenzhen;
        else
            return std::nullopt;
    }
    return MarketCode{*market, code};
}

Result<EventImport> importEvents(const Store& store, const std::filesystem::path& csv) {
    auto text = readSmallTextFile(csv, 256u << 20);
    if (!text) return text.error();
    if (!*text) return missingFileError(csv);
    std::map<Market, std::vector<ExRightsEvent>> incoming;
    std::string_view rest = **text;
    if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
    for (std::size_t lineNumber = 1; !rest.empty(); ++lineNumber) {
        const auto end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (trimBlanks(line).empty() || (lineNumber == 1 && trimBlanks(line).starts_with("code"))) continue;
        const auto comma = line.find(',');
        const auto where = marketCodeOf(line.substr(0, comma));
        std::optional<ExRightsEvent> event;
        if (where && comma != std::string_view::npos)
            event = parseEventLine(where->code + std::string(line.substr(comma)));
        if (!event) return textFormatError(csv, lineNumber, "不是除权除息记录");
        incoming[where->market].push_back(std::move(*event));
    }
    EventImport summary;
    for (auto& [market, events] : incoming) {
        auto merged = mergeEvents(store, market, std::move(events), EventMerge::Replace);
        if (!merged) return merged.error();
        summary.markets.push_back({market, merged->total, merged->added, merged->replaced});
    }
    return summary;
}

}  // namespace hf
