/*
 * Reads, checks, writes and merges a market's file of ex-rights events, one comma-separated event
 * per line. readEventLine is the one line check: readEvents applies it to each line, and
 * writeEvents runs each formatted line back through it before writing anything. Reading and
 * writing both stable-sort by code then date, which eventsOfStock needs for its binary search.
 * mergeEvents reads the file, merges events keyed by code and date, then writes once through
 * writeEvents.
 */
#include "store/events_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

#include "base/gbk.h"
#include "base/numbers.h"
#include "base/trim.h"
#include "store/text_file.h"

namespace hf {
namespace {

// Splits at every comma and trims each field. A line without commas gives one field, and a
// trailing comma gives a final empty field, so "A,1" yields two fields and "A,1," three.
std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        const auto comma = line.find(',');
        fields.push_back(trimBlanks(line.substr(0, comma)));
        if (comma == std::string_view::npos) return fields;
        line.remove_prefix(comma + 1);
    }
}

// Beyond the empty case, the whole text must be one finite, non-negative number, so "1.5x", "-2"
// and "inf" are refused rather than partly read.
std::optional<double> amount(std::string_view text) {
    if (text.empty()) return 0.0;  // an empty column is none of that kind
    double v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v) || v < 0) return std::nullopt;
    return v;
}

bool byCodeAndDate(const ExRightsEvent& a, const ExRightsEvent& b) {
    return a.code != b.code ? a.code < b.code : a.date < b.date;
}

}  // namespace

// Requires sorted to be ordered by code. lower_bound finds the first event not below code, and the
// scan stops at the next code; a code with no events gives an empty span.
std::span<const ExRightsEvent> eventsOfStock(std::span<const ExRightsEvent> sorted, std::string_view code) {
    const auto from = std::lower_bound(sorted.begin(), sorted.end(), code,
                                       [](const ExRightsEvent& e, std::string_view c) { return e.code < c; });
    auto to = from;
    while (to != sorted.end() && to->code == code) ++to;
    return {from, to};
}

std::optional<EventBound> valueOutOfBounds(const ExRightsEvent& e) {
    // A NaN makes the comparison false, so it counts as outside. Columns are checked in file order
    // and only the first offending one is reported.
    auto outside = [](double v, double most) { return !(v >= 0 && v <= most); };
    if (outside(e.cashPer10, 1000)) return EventBound{"cash_per10", "每10股派现0至1000元"};
    if (outside(e.bonusPer10, 100)) return EventBound{"bonus_per10", "每10股送股0至100股"};
    if (outside(e.transferPer10, 100)) return EventBound{"transfer_per10", "每10股转增0至100股"};
    if (outside(e.rightsPer10, 10)) return EventBound{"rights_per10", "每10股配股0至10股"};
    // A price of 0 passes only without rights shares: rights_per10 3 with rights_price 0 is
    // refused here.
    if (outside(e.rightsPrice, 1000) || (e.rightsPer10 > 0 && !(e.rightsPrice > 0)))
        return EventBound{"rights_price", "有配股时配股价大于0元，且不超过1000元"};
    return std::nullopt;
}

std::string outOfBoundsText(const EventBound& bound, std::string_view column, double value) {
    return "「" + std::string(column) + "」列的值 " + shortestText(value) + " 超出范围（" + bound.what + "）";
}

const char* eventsFileName(Market market) {
    constexpr const char* kNames[kMarketCount] = {"shcqcx.csv", "szcqcx.csv", "bjcqcx.csv"};
    return kNames[marketIndex(market)];
}

Result<ExRightsEvent> readEventLine(std::string_view line) {
    const Error notAnEvent = hf::refused("不是除权除息记录");
    const auto f = splitFields(line);
    // The header line is refused here because its second field is not 8 characters long.
    if (f.size() != 7 || f[0].size() > 6 || !isFileSafeCode(f[0]) || f[1].size() != 8) return notAnEvent;
    ExRightsEvent e;
    e.code = std::string(f[0]);
    const auto r = std::from_chars(f[1].data(), f[1].data() + 8, e.date);
    // The date must use all 8 characters as one integer and be at least 19000101; month and day
    // are not checked.
    if (r.ec != std::errc() || r.ptr != f[1].data() + 8 || e.date < 19000101) return notAnEvent;
    double* targets[] = {&e.cashPer10, &e.bonusPer10, &e.transferPer10, &e.rightsPer10, &e.rightsPrice};
    for (std::size_t k = 0; k < 5; ++k) {
        const auto v = amount(f[k + 2]);
        if (!v) return notAnEvent;
        *targets[k] = *v;
    }
    // columns must hold the same names valueOutOfBounds returns, so that find lands on the
    // offending value for the message.
    if (const auto bound = valueOutOfBounds(e)) {
        const double values[] = {e.cashPer10, e.bonusPer10, e.transferPer10, e.rightsPer10, e.rightsPrice};
        const std::string_view columns[] = {"cash_per10", "bonus_per10", "transfer_per10", "rights_per10",
                                            "rights_price"};
        const auto k = static_cast<std::size_t>(std::find(columns, columns + 5, bound->column) - columns);
        return hf::refused(outOfBoundsText(*bound, bound->column, values[k]));
    }
    return e;
}

std::optional<ExRightsEvent> parseEventLine(std::string_view line) {
    auto e = readEventLine(line);
    if (!e) return std::nullopt;
    return std::move(*e);
}

std::string eventLine(const ExRightsEvent& e) {
    return e.code + ',' + std::to_string(e.date) + ',' + shortestText(e.cashPer10) + ',' + shortestText(e.bonusPer10) +
           ',' + shortestText(e.transferPer10) + ',' + shortestText(e.rightsPer10) + ',' + shortestText(e.rightsPrice);
}

Result<std::vector<ExRightsEvent>> readEvents(const Store& store, Market market) {
    const auto path = store.appFilePath(eventsFileName(market));
    // 64u << 20 is 64 MiB, the size limit given to readSmallTextFile; an empty optional below
    // means a missing file.
    auto text = readSmallTextFile(path, 64u << 20);
    if (!text) return text.error();
    std::vector<ExRightsEvent> events;
    if (!*text) return events;
    std::string_view rest = **text;
    for (std::size_t lineNumber = 1; !rest.empty(); ++lineNumber) {
        const auto end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The header is skipped only as the exact first line. Line numbers count blank and header
        // lines too, so an error names the line a user sees.
        if (lineNumber == 1 && line == kEventsHeader) continue;
        if (trimBlanks(line).empty()) continue;
        auto e = readEventLine(line);
        if (!e) return textFormatError(path, lineNumber, e.error().detail);
        events.push_back(std::move(*e));
    }
    std::stable_sort(events.begin(), events.end(), byCodeAndDate);
    return events;
}

Status writeEvents(const Store& store, Market market, std::vector<ExRightsEvent> events) {
    std::stable_sort(events.begin(), events.end(), byCodeAndDate);
    std::string text(kEventsHeader);
    text += '\n';
    for (const ExRightsEvent& e : events) {
        // The file is read back by readEventLine: a line it would refuse is never written.
        const std::string line = eventLine(e);
        // Returning here comes before replaceTextFile, so the old file stays as it was.
        if (auto read = readEventLine(line); !read)
            return hf::refused(e.code + " " + std::to_string(e.date) + " 的除权除息记录有误（" + read.error().detail +
                               "），未写入");
        text += line + '\n';
    }
    return replaceTextFile(store.appFilePath(eventsFileName(market)), text);
}

Result<EventMergeCounts> mergeEvents(const Store& store, Market market, std::vector<ExRightsEvent> events,
                                     EventMerge rule) {
    auto existing = readEvents(store, market);
    if (!existing) return existing.error();
    EventMergeCounts counts;
    std::map<std::pair<std::string, std::int32_t>, std::size_t> at;
    for (std::size_t i = 0; i < existing->size(); ++i) at[{(*existing)[i].code, (*existing)[i].date}] = i;
    for (ExRightsEvent& e : events) {
        // The stored index is existing->size(), the slot push_back is about to fill. An incoming
        // duplicate of an event added earlier in this call replaces it under Replace and counts as
        // kept under Keep. Example: the file holds (A, D); incoming (A, D) and (B, D) with Replace
        // give replaced 1, added 1, total 2.
        const auto [it, added] = at.try_emplace({e.code, e.date}, existing->size());
        if (added) {
            existing->push_back(std::move(e));
            ++counts.added;
        } else if (rule == EventMerge::Replace) {
            (*existing)[it->second] = std::move(e);
            ++counts.replaced;
        } else {
            ++counts.kept;
        }
    }
    counts.total = existing->size();
    // Under Keep, replaced stays 0, so this skips the write only when nothing was added; under
    // Replace the file is always rewritten.
    if (counts.added == 0 && counts.replaced == 0 && rule == EventMerge::Keep) return counts;  // nothing changed
    if (auto s = writeEvents(store, market, std::move(*existing)); !s) return s.error();
    return counts;
}

}  // namespace hf
