#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "chart/chart_view_model.h"
#include "chart/day_panel.h"
#include "chart/day_window.h"
#include "chart/period_bars.h"
#include "formula/syntax_tree.h"
#include "indicators/indicator_set.h"
#include "query/result_list.h"
#include "store/events_file.h"
#include "store/full_names.h"
#include "store/market.h"
#include "store/record_file.h"
#include "store/store.h"

namespace hf {

// The stock, window and selected day of the chart screen over the current result list. It
// reads the result list one record at a time and never writes. The shown stock's day file stays
// open: the classic view reads only the window's records, as the window moves; the adjusted
// view and a view with indicators read the whole file once per stock and compute the chosen
// indicators over all of it.
class ChartSession final {
public:
    explicit ChartSession(std::filesystem::path appDir);

    enum class Opened {
        EmptyList,        // the list holds no stock: the screen reports it and closes
        NoStockWithData,  // no listed stock has day data: the screen reports it
        Stock,            // the first listed stock with data is shown
    };
    Result<Opened> open();

    // What became of a code typed into the code box.
    enum class CodeEntry {
        Shown,         // a listed stock with data is shown
        ListedNoData,  // listed, without data: the shown stock stays (ListPosition moves to it)
        NotFound,      // not in the list
    };

    // Next (PageDown) and previous (PageUp) listed stock with data.
    Status next();
    Status previous();
    // Enter in the code box: the first listed stock whose code is the trimmed text.
    Result<CodeEntry> enterCode(std::string_view typed);
    // A stock of any market, outside the list (the jump list): shown when it has data; the list
    // position stays, so next and previous continue through the list. False when it has none.
    // Without a name, the name comes from the market's name table.
    Result<bool> showStock(Market market, std::string_view code, std::string_view name = {});
    // Home and End: the window a third of its width back, or two thirds forward.
    Status earlier();
    Status later();
    // ↑ (direction −1) and ↓ (+1): a narrower or wider window, 20 to 240 days, keeping its
    // newest day. The width stays for the next stocks of this session.
    Status zoom(int direction);
    // ← (−1) and → (+1): the selected day moves by one, the window scrolling at its ends. True
    // when something changed.
    Result<bool> moveSelected(int direction);
    // The window ending at record last (clamped into the file), for the picture command.
    Status showWindowEndingAt(std::int64_t last);
    // Forward-adjusted prices (前复权) for the shown and the next stocks, or the stored ones.
    Status setAdjusted(bool adjusted);
    // Daily, weekly or monthly bars for the shown and the next stocks, built from every day of
    // the file (after the adjustment in the adjusted view). The selected bar becomes the one
    // holding the day or period selected before, the window following it.
    Status setPeriod(ChartPeriod period);
    // The indicators computed for the shown and the next stocks (all unless told otherwise);
    // with none and the stored prices only the window is read.
    Status setIndicators(IndicatorChoice choice);
    // The formulas of the formula book drawn over the candles and in the lower pane (an empty
    // name: none), worked out over every day of the shown and the next stocks on the basis shown
    // (forward-adjusted in the adjusted view, as stored otherwise). Refused, changing nothing,
    // when a named formula cannot be drawn (not in the book, not compiling, without lines).
    Status setFormulas(const std::string& priceFormula, const std::string& paneFormula);
    // A click in the chart area at x twips: selects the day under it. True when the panel and
    // chart are to be redrawn (a window of more than one day).
    bool clickAt(double xTwips);

    bool hasStock() const { return m_market.has_value(); }
    std::int64_t listCount() const;
    std::int64_t listPosition() const { return m_listPosition; }
    std::int64_t dayCount() const { return m_dayCount; }
    std::int64_t shownDays() const { return m_span.shown; }
    std::int64_t windowStart() const { return m_span.first; }
    std::int64_t selectedDay() const { return m_selectedDay; }
    std::int64_t width() const { return m_width; }
    bool adjusted() const { return m_adjusted; }
    ChartPeriod period() const { return m_period; }
    const std::vector<StockDayRecord>& dayWindow() const { return m_days; }
    // Every bar of the shown stock, as shown (adjusted in the adjusted view, weekly or monthly in
    // those periods); empty in the classic daily view without indicators, which reads only the
    // window. dayCount() counts these bars.
    const std::vector<StockDayRecord>& history() const {
        if (m_period != ChartPeriod::Day) return m_periodDays;
        return m_adjusted ? m_adjustedDays : m_stored;
    }
    // The chosen indicators over the whole day file (adjusted in the adjusted view).
    const IndicatorSet& indicators() const { return m_indicators; }
    // The chosen formulas' lines over the whole day file (empty without a formula).
    const ChartFormula& priceFormula() const { return m_priceLines; }
    const ChartFormula& paneFormula() const { return m_paneLines; }
    // The selected day, when a stock is shown.
    const StockDayRecord* selected() const;
    // The selected bar with its whole volume and amount in the weekly and monthly views.
    std::optional<PeriodBar> selectedPeriodBar() const;
    // Stock name label text (trimmed; the whole name, from the full-name table where the name
    // table holds only its first 8 bytes) and code box text (six characters at most).
    const std::string& nameText() const { return m_name; }
    const std::string& codeText() const { return m_code; }
    std::optional<Market> market() const { return m_market; }
    // The decimals the shown stock's prices are shown with: 3 for a fund, else 2.
    int priceDecimals() const;
    // The shown stock's trimmed code (the whole of it).
    const std::string& stockCode() const { return m_stockCode; }

private:
    // Opens the day file of a stock when it has data (a file with records).
    Result<std::optional<DayFile>> dayFileOf(Market market, std::string_view code) const;
    Result<std::optional<DayFile>> dayFileOf(const ResultRecord& record) const;
    Status show(Market market, std::string code, std::string_view name, DayFile file);
    // Whether the view needs every day of the file (adjusted prices or indicators).
    bool needsWholeFile() const {
        return m_adjusted || m_period != ChartPeriod::Day || m_choice.any() || m_priceFormula || m_paneFormula;
    }
    // After a change of view: what the view needs of the shown stock, the window kept; after a
    // change of period the window moved to the bar holding keepDate.
    Status prepareView(std::optional<std::int32_t> keepDate = std::nullopt);
    // Drops everything computed over the whole file.
    void clearWhole();
    // The adjusted copy and the indicators, from m_stored.
    void computeShown(std::span<const ExRightsEvent> events);
    // The window's records into m_days: from the whole history when it is held, else read.
    Status readWindowDays(DaySpan span);
    Status setWindow(DaySpan span);
    // Steps from position a in direction step (+1 / -1) to the first stock with data.
    Status step(std::int64_t a, int step);
    // The ex-rights events of one stock (none outside the adjusted view).
    Result<std::span<const ExRightsEvent>> eventsOf(Market market, std::string_view code);

    Store m_store;
    FullNames m_fullNames;  // read when the list is opened
    std::optional<ResultListFile> m_list;
    std::optional<Market> m_market;
    std::string m_stockCode;
    std::optional<DayFile> m_file;               // the shown stock's, open while it is shown
    std::vector<std::byte> m_scratch;            // raw bytes of the last read, reused
    std::vector<StockDayRecord> m_stored;        // the whole day file, when the view needs it
    std::vector<StockDayRecord> m_adjustedDays;  // its forward-adjusted copy in the adjusted view
    std::vector<PeriodBar> m_periodBars;         // weekly or monthly bars of the days shown
    std::vector<StockDayRecord> m_periodDays;    // the same as records, in those periods
    ChartPeriod m_period = ChartPeriod::Day;
    // The bar the last period switch selected and the day it was selected for.
    struct SwitchedTo {
        std::int32_t bar;
        std::int32_t day;
    };
    std::optional<SwitchedTo> m_switchedTo;
    bool m_whole = false;  // m_stored holds the shown stock's whole file
    IndicatorChoice m_choice = IndicatorChoice::all();
    IndicatorSet m_indicators;
    std::optional<CompiledFormula> m_priceFormula, m_paneFormula;
    ChartFormula m_priceLines, m_paneLines;
    std::map<Market, std::vector<ExRightsEvent>> m_events;
    std::int64_t m_listPosition = 0;
    std::int64_t m_dayCount = 0;
    std::int64_t m_width = kMaxShownDays;
    bool m_adjusted = false;
    DaySpan m_span{1, 0};
    std::int64_t m_selectedDay = 0;
    std::vector<StockDayRecord> m_days;
    std::string m_name;
    std::string m_code;
};

// The panel's texts for the selected day or bar (design texts without a stock). A weekly or
// monthly bar shows its whole volume and the average price of its whole amount, even where
// they exceed what a day record holds.
PanelTexts selectedPanelTexts(const ChartSession& session);

// The first n characters of UTF-8 text.
std::string firstCharacters(std::string_view utf8, std::size_t n);

}  // namespace hf
