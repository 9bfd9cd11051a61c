/*
 * The chart screen's view of one stock: it walks the result list for stocks with day files, reads
 * the shown stock's window of records or, when the view needs it, the whole file, and derives the
 * adjusted days, period bars, indicators and formula lines from it. Every move works in two steps:
 * read into the window or the whole history first, then commit the span and selected day. The
 * window is indexed 1-based from span.first into history() in whole views and into the file
 * otherwise, and dayCount() counts whichever is used.
 */
#include "chart/chart_session.h"

#include <algorithm>
#include <system_error>

#include "actions/ex_rights.h"
#include "base/gbk.h"
#include "base/numbers.h"
#include "base/trim.h"
#include "formula/formula_lines.h"
#include "query/market_lists.h"
#include "store/security_code.h"

namespace hf {
namespace fs = std::filesystem;

// Counts characters by skipping UTF-8 continuation bytes (10xxxxxx): for "中文x" with n = 1, i moves
// past the three-byte lead character and returns "中"; an n beyond the text returns all of it.
std::string firstCharacters(std::string_view utf8, std::size_t n) {
    std::size_t i = 0;
    for (std::size_t count = 0; i < utf8.size() && count < n; ++count) {
        ++i;
        while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) ++i;
    }
    return std::string(utf8.substr(0, i));
}

ChartSession::ChartSession(fs::path appDir) : m_store(std::move(appDir)) {}

// No list opened yet counts as an empty list.
std::int64_t ChartSession::listCount() const { return m_list ? m_list->count() : 0; }

const StockDayRecord* ChartSession::selected() const {
    // m_selectedDay is 1-based within the window; an empty window (shown 0) or no stock gives
    // nullptr.
    if (!hasStock() || m_selectedDay < 1 || m_selectedDay > static_cast<std::int64_t>(m_days.size())) return nullptr;
    return &m_days[static_cast<size_t>(m_selectedDay - 1)];
}

std::optional<PeriodBar> ChartSession::selectedPeriodBar() const {
    if (m_period == ChartPeriod::Day || !selected()) return std::nullopt;
    // span.first is the 1-based bar number of the window's start and the selected day is 1-based
    // in the window, so first 11 and selected 3 give bar 13, index 12.
    const auto index = static_cast<std::size_t>(m_span.first + m_selectedDay - 2);
    if (index >= m_periodBars.size()) return std::nullopt;
    return m_periodBars[index];
}

Result<std::optional<DayFile>> ChartSession::dayFileOf(Market market, std::string_view code) const {
    auto file = openDayFile(m_store, market, code);
    // A day file without records cannot fill a window: the stock counts as one without data.
    if (file && *file && (*file)->count() == 0) return std::optional<DayFile>{};
    // Read errors and absent files pass through unchanged.
    return file;
}

Result<std::optional<DayFile>> ChartSession::dayFileOf(const ResultRecord& record) const {
    const auto market = marketFromNumber(record.market);
    // A market number that names no market counts as a stock without data, not as an error.
    if (!market) return std::optional<DayFile>{};
    return dayFileOf(*market, fieldBytes(record.code));
}

Result<std::span<const ExRightsEvent>> ChartSession::eventsOf(Market market, std::string_view code) {
    // Outside the adjusted view no events are read.
    if (!m_adjusted) return std::span<const ExRightsEvent>{};
    auto it = m_events.find(market);
    // Each market's events file is read once per session; a failed read is not kept, so the next
    // call tries again.
    if (it == m_events.end()) {
        auto events = readEvents(m_store, market);
        if (!events) return events.error();
        it = m_events.emplace(market, std::move(*events)).first;
    }
    const auto& all = it->second;
    // equal_range needs the market's events ordered by code; the span is the run for this code,
    // empty when it has none, and points into the map's vector.
    const auto [from, to] = std::equal_range(all.begin(), all.end(), ExRightsEvent{std::string(code)},
                                             [](const auto& a, const auto& b) { return a.code < b.code; });
    return std::span<const ExRightsEvent>(from, to);
}

void ChartSession::computeShown(std::span<const ExRightsEvent> events) {
    // The adjustment is worked out with the stock's price decimals, so it must follow m_market
    // being set.
    if (m_adjusted)
        m_adjustedDays = forwardAdjusted(m_stored, events, priceDecimals());
    else
        m_adjustedDays.clear();
    // Period bars are built from the adjusted days in the adjusted view, so the order here
    // matters: history() reads the vectors filled above before indicators use it.
    const std::vector<StockDayRecord>& daily = m_adjusted ? m_adjustedDays : m_stored;
    if (m_period != ChartPeriod::Day) {
        m_periodBars = periodBars(daily, m_period);
        m_periodDays = periodRecords(daily, m_periodBars);
    } else {
        m_periodBars.clear();
        m_periodDays.clear();
    }
    m_indicators = computeIndicators(history(), m_choice);
    // Bars tell where a value is absent as the stored days do.
    const std::span<const StockDayRecord> stored = m_period == ChartPeriod::Day ? m_stored : history();
    const auto linesOf = [this, stored](const std::optional<CompiledFormula>& formula, ChartFormula& lines) {
        // A missing formula yields no lines and no drawings.
        FormulaValues values = formula ? formulaValues(*formula, history(), stored) : FormulaValues{};
        lines.values = std::move(values.lines);
        lines.drawings = std::move(values.drawings);
    };
    linesOf(m_priceFormula, m_priceLines);
    linesOf(m_paneFormula, m_paneLines);
}

void ChartSession::clearWhole() {
    // Only computed data is dropped; formula names, labels and styles stay, so the chosen formulas
    // carry over to the next stock.
    m_stored.clear();
    m_adjustedDays.clear();
    m_periodBars.clear();
    m_periodDays.clear();
    m_indicators = {};
    m_priceLines.values.clear();
    m_paneLines.values.clear();
}

namespace {

// A formula named for the chart, compiled, with its lines' labels; nothing for no name.
Result<std::optional<CompiledFormula>> chartFormula(const fs::path& appDir, const std::string& name,
                                                    ChartFormula& lines) {
    // Reset first, so a failure or an empty name leaves no labels behind.
    lines = ChartFormula{};
    if (name.empty()) return std::optional<CompiledFormula>{};
    auto formula = drawableFormula(appDir, name);
    if (!formula) return formula.error();
    lines.name = name;
    // Labels and styles are pushed in step, one per output statement, so their indices match.
    for (std::size_t k : formula->outputs()) {
        lines.labels.push_back(formula->outputLabel(k));
        lines.styles.push_back(formula->statements[k].style);
    }
    return std::optional<CompiledFormula>(std::move(*formula));
}

}  // namespace

Status ChartSession::setFormulas(const std::string& priceFormula, const std::string& paneFormula) {
    // The same names again change nothing and read nothing.
    if (priceFormula == m_priceLines.name && paneFormula == m_paneLines.name) return success();
    ChartFormula priceLines, paneLines;
    // Both formulas are compiled into locals before any member changes, so a failure on either
    // keeps both previous formulas.
    auto price = chartFormula(m_store.appDir(), priceFormula, priceLines);
    if (!price) return price.error();
    auto pane = chartFormula(m_store.appDir(), paneFormula, paneLines);
    if (!pane) return pane.error();
    m_priceFormula = std::move(*price);
    m_paneFormula = std::move(*pane);
    m_priceLines = std::move(priceLines);
    m_paneLines = std::move(paneLines);
    return prepareView();
}

Status ChartSession::readWindowDays(DaySpan span) {
    // The classic view reads the window's records from the file through the reused scratch buffer.
    if (!m_whole) return m_file->readRangeInto(span.first, span.shown, m_scratch, m_days);
    // Whole views copy from the held history: first 5 and shown 20 copy history()[4] to [23].
    const auto first = history().begin() + (span.first - 1);
    m_days.assign(first, first + span.shown);
    return success();
}

Status ChartSession::setWindow(DaySpan span) {
    if (auto s = readWindowDays(span); !s) return s;
    m_span = span;
    // The selected day becomes the window's newest column.
    m_selectedDay = span.shown;
    return success();
}

// Everything is read before anything changes, so a failed read leaves the shown stock as it was.
Status ChartSession::show(Market market, std::string code, std::string_view name, DayFile file) {
    const std::int64_t count = file.count();
    DaySpan span = newestWindow(count, m_width);
    const bool whole = needsWholeFile();
    auto events = eventsOf(market, code);
    if (!events) return events.error();
    // A whole view reads every record into m_stored; otherwise only the newest window goes into
    // m_days.
    if (auto s = whole ? file.readRangeInto(1, count, m_scratch, m_stored)
                       : file.readRangeInto(span.first, span.shown, m_scratch, m_days);
        !s)
        return s;
    m_file.emplace(std::move(file));
    // A new stock forgets the last period switch's day.
    m_switchedTo.reset();
    m_market = market;
    m_stockCode = std::move(code);
    m_name = m_fullNames.shown(market, m_stockCode, trimBlanks(name));
    // The code box takes at most six characters of the code; m_stockCode keeps the whole of it.
    m_code = firstCharacters(m_stockCode, 6);
    m_dayCount = count;
    m_whole = whole;
    if (whole) {
        computeShown(*events);
        // In weekly or monthly views the bars outnumber none of the records, so the count and the
        // newest window are worked out again over history().
        m_dayCount = static_cast<std::int64_t>(history().size());
        span = newestWindow(m_dayCount, m_width);
        if (auto s = readWindowDays(span); !s) return s;
    } else {
        clearWhole();
    }
    m_span = span;
    m_selectedDay = span.shown;
    return success();
}

Status ChartSession::prepareView(std::optional<std::int32_t> keepDate) {
    if (!hasStock()) return success();
    auto events = eventsOf(*m_market, m_stockCode);
    if (!events) return events.error();
    const bool whole = needsWholeFile();
    if (whole && !m_whole)
        if (auto s = m_file->readRangeInto(1, m_file->count(), m_scratch, m_stored); !s) return s;
    if (whole) computeShown(*events);
    // A change of period comes from or goes to a view over the whole file, so the days or bars
    // to find the kept date in are at hand.
    const std::int64_t target = keepDate ? recordHolding(whole ? history() : m_stored, *keepDate) : 0;
    // The target is found before this point because clearWhole below would empty m_stored.
    m_whole = whole;
    if (!whole) clearWhole();
    // dayCount follows the basis the window indexes: bars of history() or records of the file.
    m_dayCount = whole ? static_cast<std::int64_t>(history().size()) : m_file->count();
    if (target > 0) {
        m_span = windowHolding(target, m_dayCount, m_width);
        // With target 130 and a window starting at 100, the selected column is 31.
        m_selectedDay = target - m_span.first + 1;
    }
    // The window is read again even when kept, since the basis under it may have changed.
    return readWindowDays(m_span);
}

Result<ChartSession::Opened> ChartSession::open() {
    auto list = ResultListFile::open(m_store.appFilePath(kResultListFileName));
    if (!list) {
        std::error_code ec;
        // A missing list file means an empty list; one present but unreadable is an error.
        if (fs::exists(m_store.appFilePath(kResultListFileName), ec)) return list.error();
        return Opened::EmptyList;
    }
    m_list.emplace(std::move(*list));
    m_fullNames = fullNamesOrNone(m_store);
    if (m_list->count() == 0) return Opened::EmptyList;
    // The first listed stock with data, as a next step from before the list's start.
    if (auto s = step(1, +1); !s) return s.error();
    return hasStock() ? Opened::Stock : Opened::NoStockWithData;
}

Status ChartSession::step(std::int64_t a, int direction) {
    const std::int64_t count = listCount();
    if (count == 0) return success();
    // Clamping makes next from the last position re-check the last record: with 10 records,
    // position 10 gives a = 11, clamped to 10.
    if (a > count) a = count;
    if (a < 1) a = 1;
    // Each record is read in turn; the first read error stops the walk.
    for (; a >= 1 && a <= count; a += direction) {
        auto record = m_list->get(a);
        if (!record) return record.error();
        auto file = dayFileOf(*record);
        if (!file) return file.error();
        if (*file) {
            m_listPosition = a;
            // The market dereference holds because dayFileOf returns a file only for a known
            // market.
            return show(*marketFromNumber(record->market), record->codeText(), record->nameText(), std::move(**file));
        }
    }
    // With no stock with data ahead, the position goes past the end (count + 1) or to 1, and the
    // shown stock stays.
    m_listPosition = direction > 0 ? count + 1 : 1;
    return success();
}

Status ChartSession::next() { return step(m_listPosition + 1, +1); }

Status ChartSession::previous() { return step(m_listPosition - 1, -1); }

Result<ChartSession::CodeEntry> ChartSession::enterCode(std::string_view typed) {
    const std::string wanted(trimBlanks(typed));
    const std::int64_t count = listCount();
    // A linear scan from the first record; the first exact match of the trimmed code wins.
    for (std::int64_t k = 1; k <= count; ++k) {
        auto record = m_list->get(k);
        if (!record) return record.error();
        if (record->codeText() != wanted) continue;
        // The position moves to the match even when it has no data.
        m_listPosition = k;
        auto file = dayFileOf(*record);
        if (!file) return file.error();
        if (*file) {
            if (auto s =
                    show(*marketFromNumber(record->market), record->codeText(), record->nameText(), std::move(**file));
                !s)
                return s.error();
            return CodeEntry::Shown;
        }
        // The stock has no data: the shown stock stays, back on its newest selected day.
        m_selectedDay = m_span.shown;
        return CodeEntry::ListedNoData;
    }
    // Nothing changes when the code is not listed.
    return CodeEntry::NotFound;
}

Result<bool> ChartSession::showStock(Market market, std::string_view code, std::string_view name) {
    const std::string trimmed(trimBlanks(code));
    auto file = dayFileOf(market, trimmed);
    if (!file) return file.error();
    // A stock without data changes nothing.
    if (!*file) return false;
    std::string stockName(name);
    if (stockName.empty()) {
        auto names = readNameTable(m_store.nameTablePath(market));
        // An unreadable name table leaves the name empty rather than failing.
        if (names)
            for (const NameRecord& n : *names)
                if (n.code() == trimmed) {
                    stockName = n.name();
                    break;
                }
    }
    if (auto s = show(market, trimmed, stockName, std::move(**file)); !s) return s.error();
    return true;
}

Status ChartSession::earlier() {
    // Without a stock nothing moves.
    return hasStock() ? setWindow(earlierWindow(m_span.first, m_dayCount, m_width)) : success();
}

Status ChartSession::later() {
    return hasStock() ? setWindow(laterWindow(m_span.first, m_dayCount, m_width)) : success();
}

Status ChartSession::zoom(int direction) {
    // The width changes even without a stock, for the next one shown.
    m_width = zoomedWidth(m_width, direction);
    return hasStock() ? setWindow(zoomedWindow(m_span, m_dayCount, m_width)) : success();
}

Result<bool> ChartSession::moveSelected(int direction) {
    if (!hasStock()) return false;
    const CursorMove moved = moveCursor(m_span, m_selectedDay, direction, m_dayCount, m_width);
    // An unchanged span and selection, as at the file's ends, redraws nothing.
    if (moved == CursorMove{m_span, m_selectedDay}) return false;
    if (moved.span != m_span) {
        // The new window is read before the span changes, so a failed read keeps the old window
        // and selection.
        if (auto s = readWindowDays(moved.span); !s) return s.error();
        m_span = moved.span;
    }
    m_selectedDay = moved.selected;
    return true;
}

Status ChartSession::showWindowEndingAt(std::int64_t last) {
    // last is clamped to 1..dayCount before the window is placed.
    return hasStock() ? setWindow(windowEndingAt(std::clamp<std::int64_t>(last, 1, m_dayCount), m_width)) : success();
}

Status ChartSession::setAdjusted(bool adjusted) {
    // The same setting again reads nothing.
    if (adjusted == m_adjusted) return success();
    m_adjusted = adjusted;
    return prepareView();
}

Status ChartSession::setPeriod(ChartPeriod period) {
    if (period == m_period) return success();
    const StockDayRecord* shown = selected();
    // The date of the selected day or bar is taken before the period changes, to find it again
    // afterwards.
    std::optional<std::int32_t> day = shown ? std::optional<std::int32_t>(shown->Date) : std::nullopt;
    // While the cursor stays on the bar a switch chose, the day it was chosen for still counts:
    // a week ending in the next month goes back to the month of that day, and back to days to it.
    if (day && m_switchedTo && m_switchedTo->bar == *day) day = m_switchedTo->day;
    m_period = period;
    auto s = prepareView(day);
    // The old switch is dropped whether or not the new view was prepared.
    m_switchedTo.reset();
    // Records the bar now selected together with the day it was chosen for, only on success.
    if (s && day && selected()) m_switchedTo = SwitchedTo{selected()->Date, *day};
    return s;
}

Status ChartSession::setIndicators(IndicatorChoice choice) {
    if (choice == m_choice) return success();
    m_choice = choice;
    return prepareView();
}

bool ChartSession::clickAt(double xTwips) {
    if (!hasStock()) return false;
    // The selection moves even for a one-day window; only the redraw is skipped.
    m_selectedDay = dayIndexAt(xTwips, m_span.shown, m_width);
    return m_span.shown > 1;
}

// Without a stock prices show two decimals.
int ChartSession::priceDecimals() const { return m_market ? hf::priceDecimals(*m_market, m_code) : 2; }

PanelTexts selectedPanelTexts(const ChartSession& session) {
    const StockDayRecord* day = session.selected();
    // Without a selected day the panel shows its design texts.
    if (!day) return designPanelTexts();
    const int decimals = session.priceDecimals();
    PanelTexts texts = dayPanelTexts(*day, decimals);
    if (const auto bar = session.selectedPeriodBar()) {
        const std::string atLeast = kAtLimitMark;
        // The bar's whole volume replaces the day record's, marked with kAtLimitMark when it is
        // only a lower bound.
        texts[5] = (bar->volumeAtLeast ? atLeast : "") + FormatFixed(static_cast<double>(bar->Volume));
        if (bar->Volume <= 0) {
            // Zero volume shows "0" instead of dividing by zero.
            texts[30] = "0";
        } else {
            // Amount 5000 over volume 1000 gives 5, times 10 gives 50.
            const double average = static_cast<double>(bar->Amount) / static_cast<double>(bar->Volume) * 10.0;
            // The mark goes on the average only when the amount is a lower bound and the volume is
            // not.
            texts[30] = (bar->amountAtLeast && !bar->volumeAtLeast ? atLeast : "") + FormatFixed(average, decimals);
        }
    }
    return texts;
}

}  // namespace hf
