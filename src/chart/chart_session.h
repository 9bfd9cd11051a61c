#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "chart/day_window.h"
#include "query/result_list.h"
#include "store/record_file.h"
#include "store/store.h"

namespace hf {

// The stock, window and selected day of the chart screen over the current result list. It
// reads the result list one record at a time and at most 60 day records of one day file per
// step, and never writes.
class ChartSession final {
public:
    explicit ChartSession(std::filesystem::path appDir);

    enum class Opened {
        EmptyList,        // the list holds no stock: the screen reports it and closes
        NoStockWithData,  // no listed stock has day data: the screen stays empty
        Stock,            // the first listed stock with data is shown
    };
    Result<Opened> open();

    // Next (PageDown) and previous (PageUp) listed stock with data.
    Status next();
    Status previous();
    // Enter in the code box: the first listed stock whose code is the trimmed text.
    Status enterCode(std::string_view typed);
    // Home and End: the window 40 days back or forward.
    Status earlier();
    Status later();
    // A click in the chart area at x twips: selects the day under it. True when the panel and
    // chart are to be redrawn (a window of more than one day).
    bool clickAt(double xTwips);

    bool hasStock() const { return m_dayFile.has_value(); }
    std::int64_t listCount() const;
    std::int64_t listPosition() const { return m_listPosition; }
    std::int64_t dayCount() const { return m_dayCount; }
    std::int64_t shownDays() const { return m_span.shown; }
    std::int64_t windowStart() const { return m_span.first; }
    std::int64_t selectedDay() const { return m_selectedDay; }
    const std::vector<StockDayRecord>& dayWindow() const { return m_days; }
    // The selected day, when a stock is shown.
    const StockDayRecord* selected() const;
    // Stock name label text (trimmed, four characters at most) and code box text (six at most).
    const std::string& nameText() const { return m_name; }
    const std::string& codeText() const { return m_code; }

private:
    // Opens the day file of a record when the stock has data (a file with records).
    Result<std::optional<DayFile>> dayFileOf(const ResultRecord& record) const;
    Status show(const ResultRecord& record, DayFile file);
    Status loadWindow(DaySpan span);
    // Steps from position a in direction step (+1 / -1) to the first stock with data.
    Status step(std::int64_t a, int step);

    Store m_store;
    std::optional<ResultListFile> m_list;
    std::optional<DayFile> m_dayFile;
    std::int64_t m_listPosition = 0;
    std::int64_t m_dayCount = 0;
    DaySpan m_span{1, 0};
    std::int64_t m_selectedDay = 0;
    std::vector<StockDayRecord> m_days;
    std::string m_name;
    std::string m_code;
};

// The first n characters of UTF-8 text.
std::string firstCharacters(std::string_view utf8, std::size_t n);

}  // namespace hf
