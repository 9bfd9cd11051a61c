/*
 * Imports ex-rights events from a text file into each market's events file, then derives again the
 * stored days those events touch. importEvents reads and decodes the file. When its first line is
 * a dividend-table header, it hands the text to parseDividendTable; otherwise it reads the events
 * files' own layout. Events are grouped by market and merged with EventMerge::Replace, and only
 * after every market is merged are the touched stocks derived again. The summary holds, per
 * market, the total, added, replaced and rederived counts.
 */
#include "import/import_events.h"

#include <algorithm>
#include <map>

#include "base/gbk.h"
#include "base/text_decode.h"
#include "base/trim.h"
#include "import/dividend_tables.h"
#include "import/stock_days.h"
#include "store/record_file.h"
#include "store/security_code.h"
#include "store/text_file.h"

namespace hf {

namespace {

using IncomingEvents = std::map<Market, std::vector<ExRightsEvent>>;

// The market of an events line's code by the one market rule; a code whose market cannot be told
// refuses the line.
Result<Market> marketOfLine(const std::filesystem::path& csv, std::size_t lineNumber, const SecurityCode& code) {
    // A code whose exchange tag maps to no market refuses the line and asks for an explicit sh, sz
    // or bj prefix.
    const ExchangeTag tag = exchangeOf(code);
    if (const auto market = marketOfTag(tag)) return *market;
    return textFormatError(csv, lineNumber,
                           "的代码 " + code.digits + " 分不出沪深京，请写成 sh" + code.digits + "、sz" + code.digits +
                               " 或 bj" + code.digits);
}

// The events files' own layout: code,date,cash_per10,bonus_per10,transfer_per10,rights_per10,rights_price.
Result<IncomingEvents> ownLayoutEvents(std::string_view rest, const std::filesystem::path& csv) {
    IncomingEvents incoming;
    for (std::size_t lineNumber = 1; !rest.empty(); ++lineNumber) {
        const auto end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        // A trailing carriage return is dropped, so files with Windows line ends read the same.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Blank lines are skipped but still counted. Only on the first line is a text starting
        // with "code" taken as a header and skipped.
        if (trimBlanks(line).empty() || (lineNumber == 1 && trimBlanks(line).starts_with("code"))) continue;
        const auto comma = line.find(',');
        const auto code = parseSecurityCode(line.substr(0, comma));
        if (!code || comma == std::string_view::npos) return textFormatError(csv, lineNumber, "不是除权除息记录");
        // The code is rewritten as bare digits before the rest of the line. For example,
        // "sh600000,20170525,…" reaches readEventLine as "600000,20170525,…".
        auto event = readEventLine(code->digits + std::string(line.substr(comma)));
        if (!event) return textFormatError(csv, lineNumber, event.error().detail);
        auto market = marketOfLine(csv, lineNumber, *code);
        if (!market) return market.error();
        // Events are grouped by market in file order.
        incoming[*market].push_back(std::move(*event));
    }
    return incoming;
}

// A name table that is missing or unreadable counts as no names, so no stock is taken as a
// risk-warning one.
std::vector<NameRecord> namesOf(const Store& store, Market market) {
    auto names = readNameTable(store.nameTablePath(market));
    return names ? std::move(*names) : std::vector<NameRecord>{};
}

// Derives again the stored days of every stock the incoming events of a market touch.
Result<std::int64_t> rederiveTouched(const Store& store, Market market, const std::vector<ExRightsEvent>& incoming) {
    auto known = readEvents(store, market);
    if (!known) return known.error();
    std::map<std::string, std::vector<std::int32_t>> datesByStock;
    // The dates of each stock are collected as given; a date listed twice stays twice.
    for (const ExRightsEvent& e : incoming) datesByStock[e.code].push_back(e.date);
    std::map<std::string, std::string> nameByCode;
    for (const NameRecord& r : namesOf(store, market)) nameByCode.emplace(r.codeBytes(), r.nameBytes());
    // A signal formula that cannot be used leaves the flags as they are (the import says why).
    auto chosen = chosenSignalFormula(store.appDir());
    // signal stays null when the chosen formula cannot be read or none is chosen.
    const SignalFormula* signal = chosen && *chosen ? &**chosen : nullptr;
    std::int64_t rederived = 0;
    for (const auto& [code, dates] : datesByStock) {
        const auto path = store.dayFilePath(market, code);
        // A code that cannot form a file name is skipped.
        if (!path) continue;
        StockEventContext context;
        // The context holds every known event of the stock as read back after the merge, not only
        // the incoming ones.
        context.events = eventsOfStock(*known, code);
        context.market = market;
        context.code = code;
        const auto name = nameByCode.find(code);
        context.riskWarning = name != nameByCode.end() && namedRiskWarning(name->second);
        auto days = rederiveForEvents(*path, context, dates, signal);
        if (!days) return days.error();
        rederived += *days;
    }
    return rederived;
}

}  // namespace

Result<EventImport> importEvents(const Store& store, const std::filesystem::path& csv) {
    // Files larger than 256 MiB are refused. An empty optional means the file does not exist.
    auto bytes = readSmallTextFile(csv, 256u << 20);
    if (!bytes) return bytes.error();
    if (!*bytes) return missingFileError(csv);
    auto text = decodeForeignText(**bytes);
    if (!text) return badFormat(csv, text.error().detail);
    std::string_view rest = *text;
    if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);

    EventImport summary;
    IncomingEvents incoming;
    const auto firstLine = trimBlanks(rest.substr(0, rest.find('\n')));
    // Only the first line decides the layout, so a text whose first line is blank is read as the
    // own layout.
    if (classifyDividendHeader(firstLine) != DividendTableKind::NotADividendTable) {
        auto table = parseDividendTable(rest, csv.stem().string());
        if (!table) return badFormat(csv, table.error().detail);
        for (MarketEvent& m : table->events) incoming[m.market].push_back(std::move(m.event));
        summary.notCarriedOut = table->notCarriedOut;
        summary.otherMarket = table->otherMarket;
    } else {
        auto own = ownLayoutEvents(rest, csv);
        if (!own) return own.error();
        incoming = std::move(*own);
    }
    for (auto& [market, events] : incoming) {
        auto merged = mergeEvents(store, market, events, EventMerge::Replace);
        if (!merged) return merged.error();
        // The rederived count starts at 0 and is filled in by the loop below.
        summary.markets.push_back({market, merged->total, merged->added, merged->replaced, 0});
    }
    // The events file is written first: a run stopped before the days are derived again
    // leaves the events in place, and running it again derives the days.
    for (auto& m : summary.markets) {
        // incoming always holds this market, because summary.markets was built from it.
        auto rederived = rederiveTouched(store, m.market, incoming[m.market]);
        if (!rederived) return rederived.error();
        m.rederived = *rederived;
    }
    return summary;
}

}  // namespace hf
