/*
 * Runs a compiled formula's condition over every stored stock of the requested markets and tallies
 * the forward returns of each hold period; it also holds the parsers and checks for what the user
 * types. runBacktest checks the request and formula, reads every name table first, then drives one
 * BacktestPass: startMarket for each market, stock for each name in table order, and finish once
 * at the end. For each stock, stock picks the records to read with readSpan and reads them into
 * reused buffers. evaluate then adjusts prices for ex-rights events, evaluates the condition, and
 * feeds every day of the range to the tally and each signal to the hit sink.
 */
#include "backtest/backtest.h"

#include <algorithm>
#include <map>
#include <unordered_set>

#include "formula/column_eval.h"
#include "formula/formula_library.h"
#include "formula/look_ahead.h"
#include "formula/stock_series.h"
#include "import/demo_import.h"
#include "store/events_file.h"
#include "store/full_names.h"
#include "store/record_file.h"
#include "store/security_code.h"
#include "store/store.h"

namespace hf {
namespace {

using EventsByCode = std::map<std::string, std::vector<ExRightsEvent>, std::less<>>;

// The first record (1-based) whose date is at least date; count + 1 when there is none.
Result<std::int64_t> firstRecordFrom(const DayFile& file, std::int32_t date) {
    // Binary search over 1-based record numbers that relies on ascending dates; hi starts one past
    // the end so that a date after every record yields count + 1. E.g. dates 20240102, 20240103,
    // 20240105 and date 20240104: mid 2 is earlier, so lo becomes 3; mid 3 is not, so hi becomes
    // 3, and the result is record 3.
    std::int64_t lo = 1, hi = file.count() + 1;
    while (lo < hi) {
        const std::int64_t mid = lo + (hi - lo) / 2;
        auto d = file.dateOf(mid);
        if (!d) return d.error();
        if (*d < date)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// The records one stock's backtest reads, by record number: from .. last.
struct ReadSpan {
    std::int64_t first = 0, last = 0;            // records read
    // When no record falls in the range, rangeLast is below rangeFirst and first and last stay 0.
    std::int64_t rangeFirst = 0, rangeLast = 0;  // the records dated inside the range
};

// Holds what all stocks of a run share: the tally and outcome that grow stock by stock, the
// current market's events, the stocks already done, and buffers reused from stock to stock. It
// keeps references to the formula, request and sink, so these must outlive the pass.
class BacktestPass {
public:
    // request.holds must not be empty because m_maxHold dereferences its largest element;
    // runBacktest checks the request before it builds a pass.
    BacktestPass(const std::filesystem::path& appDir, const CompiledFormula& formula, const BacktestRequest& request,
                 const BacktestHitSink& onHit)
        : m_store(appDir),
          m_formula(formula),
          m_request(request),
          m_onHit(onHit),
          m_tally(request.holds),
          m_maxHold(*std::ranges::max_element(request.holds)),
          m_fullNames(fullNamesOrNone(m_store)),
          m_returns(request.holds.size()) {}

    // Must run before the stocks of a market, since stock reads m_market and m_events; the events
    // are grouped by code for lookup.
    Status startMarket(Market market) {
        m_market = market;
        m_events.clear();
        auto events = readEvents(m_store, market);
        if (!events) return events.error();
        for (ExRightsEvent& e : *events) m_events[e.code].push_back(std::move(e));
        return success();
    }

    Status stock(const NameRecord& name) {
        const std::string code = name.code();
        // The key includes the market tag, so a code repeated within one market is skipped, while
        // the same code in another market is evaluated again.
        if (isIndexCode(m_market, code) || !m_done.insert(std::string(marketTag(m_market)) + code).second)
            return success();
        const auto path = m_store.dayFilePath(m_market, code);
        // A stock with no day file path or a missing file is skipped; any other open error ends
        // the run.
        if (!path) return success();
        auto file = DayFile::open(*path, RecordFile::Access::ReadOnly);
        if (!file && file.error().kind == Error::Kind::NotFound) return success();
        if (!file) return file.error();
        const auto it = m_events.find(code);
        const std::span<const ExRightsEvent> events =
            it == m_events.end() ? std::span<const ExRightsEvent>{} : std::span<const ExRightsEvent>(it->second);
        auto span = readSpan(*file, !events.empty());
        if (!span) return span.error();
        // A stock with no record in the range never reaches evaluate, so it is not counted in
        // m_outcome.stocks.
        if (span->rangeFirst > span->rangeLast) return success();
        // After this read, index 0 of m_stored is record span.first.
        if (auto s = file->readRangeInto(span->first, span->last - span->first + 1, m_scratch, m_stored); !s) return s;
        return evaluate(name, code, events, *span);
    }

    // Moves the outcome out, so call it once, after the last stock.
    BacktestOutcome finish() {
        m_outcome.holds = m_tally.figures();
        m_outcome.days = m_tally.days();
        return std::move(m_outcome);
    }

private:
    Result<ReadSpan> readSpan(const DayFile& file, bool hasEvents) const {
        ReadSpan s;
        const std::int64_t count = file.count();
        auto first = firstRecordFrom(file, m_request.from);
        if (!first) return first.error();
        // Searching for to + 1 finds the first record after the range, and the record before it is
        // the last one inside. E.g. records through 20240628 with to 20240630: the search for
        // 20240631 gives count + 1, so rangeLast is count.
        auto after = firstRecordFrom(file, m_request.to + 1);
        if (!after) return after.error();
        s.rangeFirst = *first;
        s.rangeLast = *after - 1;
        if (s.rangeFirst > s.rangeLast) return s;
        const auto reach = m_formula.conditionLookback();
        const std::int64_t margin = hasEvents ? static_cast<std::int64_t>(kAdjustmentMargin) : 0;
        // With a known lookback, reading starts that many records before the range, plus
        // kAdjustmentMargin when there are events; with an unknown lookback it starts at record 1.
        // E.g. rangeFirst 500, lookback 30, no events: first is 470.
        s.first = reach ? std::max<std::int64_t>(1, s.rangeFirst - static_cast<std::int64_t>(*reach) - margin) : 1;
        // The entry day (and the day before it, for its limit) and the last exit day.
        s.first = std::min(s.first, std::max<std::int64_t>(1, s.rangeFirst - 1));
        // With events the whole tail is read. Otherwise reading stops m_maxHold records past
        // rangeLast + 1, clipped to count; e.g. rangeLast 700, largest hold 20, count 800 gives
        // 721.
        s.last = hasEvents ? count : std::min(count, s.rangeLast + 1 + m_maxHold);
        return s;
    }

    Status evaluate(const NameRecord& name, const std::string& code, std::span<const ExRightsEvent> events,
                    const ReadSpan& span) {
        // m_adjusted is rebuilt only for stocks with events; otherwise the stored records serve as
        // both series, and m_adjusted keeps old data that is not read.
        if (!events.empty()) m_adjusted = formulaDays(m_stored, events, priceDecimals(m_market, code));
        const std::span<const StockDayRecord> adjusted = events.empty() ? m_stored : m_adjusted;
        const StockSeries series(adjusted, m_stored);
        FormulaEvaluation evaluation(m_formula, series);
        const Series& condition = evaluation.condition();
        // These turn record numbers into indexes of m_stored. E.g. span.first 470, rangeFirst 500
        // and rangeLast 700 give lo 30 and hi 230.
        const auto lo = static_cast<std::size_t>(span.rangeFirst - span.first);
        const auto hi = static_cast<std::size_t>(span.rangeLast - span.first);
        const std::vector<std::size_t> holding = daysHolding(condition, lo);
        const std::string nameText = name.name();
        const BacktestStock stock{m_stored, adjusted, span.first,
                                  PriceLimitRule{m_market, code, namedRiskWarning(nameText)},
                                  priceDecimals(m_market, code)};
        ++m_outcome.stocks;
        auto nextHit = holding.begin();
        bool anyHit = false;
        for (std::size_t i = lo; i <= hi; ++i) {
            // holding is walked alongside i, so it must be ascending; entries past hi are never
            // reached.
            const bool hit = nextHit != holding.end() && *nextHit == i;
            if (hit) ++nextHit;
            forwardReturns(stock, i, m_request.holds, m_returns);
            // The tally receives every day of the range, with its returns and whether it is a
            // signal, not only the signals.
            m_tally.add(m_stored[i].Date, hit, m_returns);
            if (!hit) continue;
            anyHit = true;
            ++m_outcome.hits;
            // A failing status from the sink ends the whole run.
            if (m_onHit)
                if (auto s = m_onHit(
                        {m_stored[i].Date, m_market, code, m_fullNames.shown(m_market, code, nameText), m_returns});
                    !s)
                    return s;
        }
        if (anyHit) ++m_outcome.stocksWithHits;
        return success();
    }

    const Store m_store;
    const CompiledFormula& m_formula;
    const BacktestRequest& m_request;
    const BacktestHitSink& m_onHit;
    BacktestTally m_tally;
    const std::int64_t m_maxHold;
    const FullNames m_fullNames;
    Market m_market = Market::Shanghai;
    EventsByCode m_events;
    // Market tag plus code of every stock handled so far, kept for the whole run.
    std::unordered_set<std::string> m_done;
    std::vector<std::byte> m_scratch;
    std::vector<StockDayRecord> m_stored, m_adjusted;
    std::vector<HoldReturn> m_returns;
    BacktestOutcome m_outcome;
};

}  // namespace

Result<std::vector<int>> parseHoldList(std::string_view typed) {
    // Blanks and the full-width comma of a Chinese input method are accepted.
    std::string text;
    for (std::size_t k = 0; k < typed.size(); ++k) {
        if (typed.substr(k).starts_with("，")) {
            text += ',';
            k += std::string_view("，").size() - 1;
        } else if (typed[k] != ' ') {
            text += typed[k];
        }
    }
    std::vector<int> holds;
    const std::string bad = "持有天数应为1到" + std::to_string(kMaxHoldDays) + "之间的整数，用逗号分隔，如“1,5,10,20”";
    std::size_t start = 0;
    // The loop runs while start <= size so that the item after the last comma is read. Empty text
    // or a leading, trailing or doubled comma gives an empty item, which is refused. E.g. "1，
    // 5,10" becomes "1,5,10" and yields 1, 5, 10.
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view item = std::string_view(text).substr(start, comma - start);
        // At most three digits keeps std::stoi in range; 0 or 999 pass here and are refused by the
        // check below.
        if (item.empty() || item.size() > 3 || !std::ranges::all_of(item, [](char c) { return c >= '0' && c <= '9'; }))
            return refused(bad);
        holds.push_back(std::stoi(std::string(item)));
        start = comma + 1;
    }
    // The valid dates let checkBacktestRequest apply its count, bounds and duplicate rules to the
    // holds alone.
    BacktestRequest probe{{}, 19700101, 19700101, holds};
    if (auto s = checkBacktestRequest(probe); !s) return s.error();
    return holds;
}

namespace {

Error badDate(std::string_view text) { return refused("日期“" + shownText(text) + "”不是有效的日期，应为YYYYMMDD"); }

}  // namespace

Result<std::int32_t> parseBacktestDate(std::string_view text) {
    // Exactly eight ASCII digits, so std::stoi reads the whole text; isValidDate then rejects
    // dates such as 20230230.
    if (text.size() != 8 || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; }))
        return badDate(text);
    const std::int32_t date = std::stoi(std::string(text));
    if (!isValidDate(date)) return badDate(text);
    return date;
}

Status checkBacktestRequest(const BacktestRequest& r) {
    for (std::int32_t d : {r.from, r.to})
        if (!isValidDate(d)) return badDate(std::to_string(d));
    if (r.to < r.from) return refused("结束日期" + std::to_string(r.to) + "早于开始日期" + std::to_string(r.from));
    if (r.holds.empty() || r.holds.size() > kMaxHoldPeriods)
        return refused("持有天数应有1到" + std::to_string(kMaxHoldPeriods) + "个");
    for (std::size_t k = 0; k < r.holds.size(); ++k) {
        if (r.holds[k] < 1 || r.holds[k] > kMaxHoldDays)
            return refused("持有天数应在1到" + std::to_string(kMaxHoldDays) + "之间，现为" +
                           std::to_string(r.holds[k]));
        // Each hold is looked for among the ones before it, so the later copy is the one reported;
        // e.g. 1,5,1 reports 1.
        if (std::find(r.holds.begin(), r.holds.begin() + static_cast<std::ptrdiff_t>(k), r.holds[k]) !=
            r.holds.begin() + static_cast<std::ptrdiff_t>(k))
            return refused("持有天数" + std::to_string(r.holds[k]) + "重复");
    }
    return success();
}

Result<std::optional<std::int32_t>> newestStoredDay(const std::filesystem::path& appDir,
                                                    const std::vector<Market>& markets) {
    const Store store(appDir);
    std::optional<std::int32_t> newest;
    for (Market market : markets) {
        auto names = readNameTable(store.nameTablePath(market));
        if (!names && names.error().kind == Error::Kind::NotFound) continue;
        if (!names) return names.error();
        for (const NameRecord& name : *names) {
            const auto path = store.dayFilePath(market, name.code());
            if (!path) continue;
            auto file = DayFile::open(*path, RecordFile::Access::ReadOnly);
            if (!file && file.error().kind == Error::Kind::NotFound) continue;
            if (!file) return file.error();
            if (file->count() == 0) continue;
            // The last record is taken as the stock's newest day.
            auto date = file->dateOf(file->count());
            if (!date) return date.error();
            newest = std::max(newest.value_or(*date), *date);
        }
    }
    return newest;
}

std::int32_t yearsBefore(std::int32_t date, int years) {
    // Subtracting years * 10000 moves a yyyymmdd date back whole years, so only 29 February can
    // land on an invalid date. E.g. 20240229 moved back one year gives 20230229, which is invalid,
    // so the result is 20230228.
    const std::int32_t earlier = date - years * 10000;
    return isValidDate(earlier) ? earlier : earlier - 1;
}

Result<BacktestOutcome> runBacktest(const std::filesystem::path& appDir, const CompiledFormula& formula,
                                    const BacktestRequest& request, const BacktestHitSink& onHit,
                                    const BacktestProgress& progress) {
    if (auto s = checkBacktestRequest(request); !s) return s.error();
    if (auto s = checkHasCondition(formula); !s) return s.error();
    if (auto s = checkNoLookAhead(formula); !s) return s.error();
    const Store store(appDir);
    // The name tables are read before the pass so that total counts every name, indices included.
    std::vector<std::pair<Market, std::vector<NameRecord>>> tables;
    std::size_t total = 0;
    for (Market market : request.markets) {
        auto names = readNameTable(store.nameTablePath(market));
        if (!names && names.error().kind == Error::Kind::NotFound) continue;
        if (!names) return names.error();
        total += names->size();
        tables.emplace_back(market, std::move(*names));
    }
    BacktestPass pass(appDir, formula, request, onHit);
    std::size_t done = 0;
    for (const auto& [market, names] : tables) {
        if (auto s = pass.startMarket(market); !s) return s.error();
        for (const NameRecord& name : names) {
            // Progress is asked before each name, skipped ones included; false ends the run with a
            // refusal.
            if (progress && !progress(done, total)) return refused("回测已取消");
            ++done;
            if (auto s = pass.stock(name); !s) return s.error();
        }
    }
    // A last call reports done equal to total; its answer is ignored.
    if (progress) progress(done, total);
    return pass.finish();
}

}  // namespace hf
