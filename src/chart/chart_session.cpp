#include "chart/chart_session.h"

#include <system_error>

#include "base/gbk.h"
#include "query/market_lists.h"

namespace hf {
namespace fs = std::filesystem;

std::string firstCharacters(std::string_view utf8, std::size_t n) {
    std::size_t i = 0;
    for (std::size_t count = 0; i < utf8.size() && count < n; ++count) {
        ++i;
        while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) ++i;
    }
    return std::string(utf8.substr(0, i));
}

ChartSession::ChartSession(fs::path appDir) : m_store(std::move(appDir)) {}

std::int64_t ChartSession::listCount() const { return m_list ? m_list->count() : 0; }

const StockDayRecord* ChartSession::selected() const {
    if (!hasStock() || m_selectedDay < 1 || m_selectedDay > static_cast<std::int64_t>(m_days.size())) return nullptr;
    return &m_days[static_cast<size_t>(m_selectedDay - 1)];
}

Result<std::optional<DayFile>> ChartSession::dayFileOf(const ResultRecord& record) const {
    const auto market = marketFromNumber(record.market);
    if (!market) return std::optional<DayFile>{};
    auto file = openDayFile(m_store, *market, fieldBytes(record.code));
    // A day file without records cannot fill a window: the stock counts as one without data.
    if (file && *file && (*file)->count() == 0) return std::optional<DayFile>{};
    return file;
}

Status ChartSession::loadWindow(DaySpan span) {
    auto days = m_dayFile->readRange(span.first, span.shown);
    if (!days) return days.error();
    m_days = std::move(*days);
    m_span = span;
    m_selectedDay = span.shown;
    return success();
}

Status ChartSession::show(const ResultRecord& record, DayFile file) {
    m_dayFile.emplace(std::move(file));
    m_name = firstCharacters(record.nameText(), 4);
    m_dayCount = m_dayFile->count();
    return loadWindow(newestWindow(m_dayCount));
}

Result<ChartSession::Opened> ChartSession::open() {
    auto list = ResultListFile::open(m_store.appFilePath(kResultListFileName));
    if (!list) {
        std::error_code ec;
        if (fs::exists(m_store.appFilePath(kResultListFileName), ec)) return list.error();
        return Opened::EmptyList;
    }
    m_list.emplace(std::move(*list));
    if (m_list->count() == 0) return Opened::EmptyList;
    // The first listed stock with data, as a next step from before the list's start.
    if (auto s = step(1, +1); !s) return s.error();
    return hasStock() ? Opened::Stock : Opened::NoStockWithData;
}

Status ChartSession::step(std::int64_t a, int direction) {
    const std::int64_t count = listCount();
    if (count == 0) return success();
    if (a > count) a = count;
    if (a < 1) a = 1;
    for (; a >= 1 && a <= count; a += direction) {
        auto record = m_list->get(a);
        if (!record) return record.error();
        auto file = dayFileOf(*record);
        if (!file) return file.error();
        if (*file) {
            m_code = firstCharacters(record->codeText(), 6);
            m_listPosition = a;
            return show(*record, std::move(**file));
        }
    }
    m_listPosition = direction > 0 ? count + 1 : 1;
    return success();
}

Status ChartSession::next() { return step(m_listPosition + 1, +1); }

Status ChartSession::previous() { return step(m_listPosition - 1, -1); }

Status ChartSession::enterCode(std::string_view typed) {
    const std::string wanted(trimBlanks(typed));
    const std::int64_t count = listCount();
    for (std::int64_t k = 1; k <= count; ++k) {
        auto record = m_list->get(k);
        if (!record) return record.error();
        if (record->codeText() != wanted) continue;
        m_listPosition = k;
        auto file = dayFileOf(*record);
        if (!file) return file.error();
        if (*file) return show(*record, std::move(**file));
        // The stock has no data: the shown stock stays, back on its newest selected day.
        m_selectedDay = m_span.shown;
        return success();
    }
    return success();
}

Status ChartSession::earlier() {
    if (!hasStock()) return success();
    m_dayCount = m_dayFile->count();
    return loadWindow(earlierWindow(m_span.first, m_dayCount));
}

Status ChartSession::later() {
    if (!hasStock()) return success();
    m_dayCount = m_dayFile->count();
    return loadWindow(laterWindow(m_span.first, m_dayCount));
}

bool ChartSession::clickAt(double xTwips) {
    if (!hasStock()) return false;
    m_selectedDay = dayIndexAt(xTwips, m_span.shown);
    return m_span.shown > 1;
}

}  // namespace hf
